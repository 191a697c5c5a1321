#pragma once

#include <functional>
#include <string>
#include <vector>

#include <CLI/CLI.hpp>

#include "Console.h"

// Exit statuses of md4fw.
inline constexpr int ExitSuccess = 0;
inline constexpr int ExitFailure = 1;
inline constexpr int ExitUsage = 2;
inline constexpr int ExitCutShort = 3;  // finished, but something was cut short (each named)
// md4fw diff has the statuses of cmp and diff: 0 the same, 1 different, 2 trouble.
inline constexpr int ExitSame = 0;
inline constexpr int ExitDifferent = 1;
inline constexpr int ExitTrouble = 2;

// The subcommands, one file each; main.cpp registers them all.
void RegisterInfoCommand(CLI::App& app);
void RegisterListCommand(CLI::App& app);
void RegisterExtractCommand(CLI::App& app);
void RegisterDisasmCommand(CLI::App& app);
void RegisterImageCommand(CLI::App& app);
void RegisterTreeCommand(CLI::App& app);
void RegisterStringsCommand(CLI::App& app);
void RegisterRelsearchCommand(CLI::App& app);
void RegisterPatchCommand(CLI::App& app);
void RegisterDiffCommand(CLI::App& app);
void RegisterHashCommand(CLI::App& app);
void RegisterVerifyCommand(CLI::App& app);
void RegisterInjectCommand(CLI::App& app);

using CommandRegistration = std::function<void(CLI::App&)>;

// Parses arguments (without the program name) and runs the chosen subcommand, writing to
// console. Returns the exit status: 0 success, 1 failure ("md4fw: <message>" on err), 2 usage,
// 3 finished but something was cut short or damaged (each named in a warning on err; the
// subcommand sets Console::cutShort).
// The exit status of a run given these arguments that fails: ExitTrouble for md4fw diff, whose 1
// means "different", ExitFailure for every other subcommand.
int FailureStatus(const std::vector<std::string>& arguments);

int RunMd4fw(const std::vector<std::string>& arguments, const CommandRegistration& registerCommands,
             const Console& console);
