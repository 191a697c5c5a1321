#pragma once

#include <cstdint>

// Read counters of the two decoders after their last call: how many bytes of InstructionBytes
// the text consumed. Not used by the program itself; tests and tools compare them with
// InstructionLength and with the size of the window.
std::uint8_t ReadPosition68K();
std::uint8_t FetchPositionZ80();
