#pragma once

#include <cstdint>

struct InstructionWindow;

// Read counters of the two decoders after their last call on a window: how many bytes of
// InstructionBytes the text consumed. Not used by the program itself; tests and tools compare
// them with InstructionLength and with the size of the window.
std::uint8_t ReadPosition68K(const InstructionWindow& window);
std::uint8_t FetchPositionZ80(const InstructionWindow& window);
