#pragma once

#include <string>

#include "FileInjection.h"

// What the window says about "Gravar no dump..." (Windows-1252): why the file could not be put
// back, and what was done, the spare bytes of the written pages included.
std::string InjectionRefusalMessage(const InjectionError& error);
std::string InjectionDoneMessage(const InjectionReport& report, const std::string& newDumpPath);
