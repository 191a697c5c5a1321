#pragma once

#include <string>

#include "DumpImage.h"
#include "FileInjection.h"

// Reads a new dump written by InjectFile back, as a fresh opening reads it, and compares it with
// the dump it came from: the file must read back as the request gave it, every other file must
// read as before, and a volume's tables and chains must hold no damage the dump did not have.
// Throws InjectionError (CheckFailed, the check's name as subject) at the first check that fails.
void CheckInjectedDump(DumpImage& dump, const std::string& newDumpPath,
                       const InjectionRequest& request, bool volumeFile);
