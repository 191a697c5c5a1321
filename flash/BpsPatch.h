#pragma once

#include <cstdint>
#include <functional>

#include "BpsWriter.h"
#include "ByteSource.h"

struct BpsPatchSummary {
  std::int64_t sourceSize = 0;
  std::int64_t targetSize = 0;
  std::int64_t patchSize = 0;
  std::uint32_t sourceCrc = 0;
  std::uint32_t targetCrc = 0;
  std::uint32_t patchCrc = 0;
};

// Gets the bytes of the work done so far and of all the work: the source is read once whole,
// then the target.
using PatchProgress = std::function<void(std::int64_t done, std::int64_t total)>;

// Writes a BPS patch that turns source into target, for files of any size: both are read in
// pieces (the source once whole, then where copies come from; the target once, front to back),
// and memory stays below about 20 MiB whatever their sizes.
//
// The target is built from its first byte on. Bytes where the source holds the same bytes at the
// same offset are SourceRead; bytes found in the source at another offset (data that moved when
// something before it grew or shrank, even when that happens piecewise, between the spare runs
// of pages) are SourceCopy; a run of one repeated byte is a TargetCopy of the byte before it;
// everything else is TargetRead. A copy is used from 16 equal bytes on. Moved data is found at
// content-chosen places of the source (see SourceIndex) and is followed from there for as long
// as it runs; the few most recent distances are tried first wherever the bytes change.
BpsPatchSummary WriteBpsPatch(const ByteSource& source, const ByteSource& target,
                              const PatchSink& sink, const PatchProgress& progress = {});
