#pragma once

// Where users find the project and reach its authors; shown at the foot of the file tab.
inline constexpr const char* kProjectWebAddress = "md4-extrator.example.org";
inline constexpr const char* kProjectContactAddress = "tavo@example.org";
