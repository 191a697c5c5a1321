#pragma once

#include <span>
#include <vector>

#include "DumpEntry.h"
#include "DumpImage.h"
#include "PageGeometry.h"
#include "VolumeBytes.h"
#include "VolumeTree.h"

// How the list's runs meet the files of the volume's own tree. The list cuts the allocation
// table into runs that end at end-of-chain entries, so a fragmented file shows as several runs:
// the run where it starts and, elsewhere in the list, the runs of its later pieces. A piece is a
// stretch of consecutive clusters of a file's chain.

struct VolumePiece {
  int node = -1;   // index of the file or folder in the tree; -1: the run starts in none
  int piece = 0;   // which piece of the node's chain the run starts in, from 1
  int pieces = 0;  // how many pieces the chain has

  bool Found() const { return node >= 0; }
};

// True when the list's clusters are the volume's: clusters of 1024 bytes, and cluster 2 where the
// list puts it.
bool ListGeometryMatches(const FatVolume& volume, const PageGeometry& geometry);

// For every entry of the list, the piece of a file or folder of the tree (deleted ones aside)
// that its run's first cluster belongs to. Each chain is walked once; all of them together read
// at most twice the volume's clusters, so cross-linked chains cannot make this run long. Nothing
// is found when the tree cannot be read or its geometry is not the list's.
std::vector<VolumePiece> FindVolumePieces(const VolumeTree& tree, VolumeBytes& bytes,
                                          const PageGeometry& geometry,
                                          std::span<const DumpEntry> entries);

// The same for the list of an open dump and the tree read from it (none for a directory table).
std::vector<VolumePiece> FindVolumePieces(const DumpImage& image, const VolumeTree& tree);
