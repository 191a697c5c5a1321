#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "DumpImage.h"
#include "MemoryStream.h"
#include "VolumeTree.h"

// What the window's view of the volume's own folders needs, free of widgets: the tree of the open
// dump or why there is none, the warnings of its entries, the bytes of a chosen file, the picture
// a file's name promises, and the notes after saving one. Texts are UTF-8.

// The full path of a node ("/", "/FOLDER/", "/FOLDER/file.txt"). Every path the window shows or
// matches goes through here.
std::string VolumeNodePath(const VolumeTree& tree, int index);

// The index of the node at path, a live entry before a deleted one; -1 when there is none.
int VolumeNodeAt(const VolumeTree& tree, const std::string& path);

struct WindowVolumeTree {
  std::optional<VolumeTree> tree;  // none: the view cannot be shown
  std::string unavailable;         // why not, for the check box's tooltip
};

// The tree of the open dump for the window, deleted entries too when asked. Throws IoError.
WindowVolumeTree ReadWindowVolumeTree(const DumpImage& dump, bool includeDeleted);

// The warning of every node the tree found something wrong with, by node index (several
// problems of one node on lines of their own).
std::map<int, std::string> VolumeNodeWarnings(const VolumeTree& tree);

// The node whose cluster chain holds cluster (deleted entries aside, the root included), or -1.
int VolumeNodeHoldingCluster(VolumeBytes& bytes, const VolumeTree& tree, std::uint32_t cluster);

// A deleted file's bytes as far as they can be guessed: its recorded size read from its first
// cluster on, cluster after cluster, as a file written in one piece lies; cut at the end of the
// volume and of the dump.
void LoadDeletedVolumeFile(VolumeBytes& bytes, const FatVolume& volume, const VolumeNode& file,
                           MemoryStream& stream);

// The picture a file's name promises: a bitmap (".bmp"), a gzip-compressed bitmap (".bmp.gz"),
// or none. Letter case does not matter.
enum class VolumePreview { None, Bitmap, GzipBitmap };
VolumePreview VolumePreviewOf(std::string_view name);

// A compressed bitmap is unpacked in memory up to this many bytes; a larger one is not shown.
inline constexpr std::size_t MaxPreviewBytes = 64 << 20;

// The content of gzip data, or nothing when it is not whole, valid gzip data of at most limit
// bytes.
std::optional<std::vector<std::uint8_t>> GunzipBounded(std::span<const std::uint8_t> data,
                                                       std::size_t limit);

// The note after a file was saved with fewer bytes than its entry records: how many are missing
// and why. Empty when the file is whole.
std::string MissingBytesMessage(const VolumeTree& tree, int index, std::int64_t saved);

// The note after a deleted file was saved: its bytes are a guess.
std::string DeletedGuessMessage(const VolumeNode& file, std::int64_t saved);

// The warning after "Extrair Tudo..." of the tree, when the tree holds problems: their count and
// the first few (UTF-8). Empty when there are none.
std::string VolumeProblemsMessage(const VolumeTree& tree);
