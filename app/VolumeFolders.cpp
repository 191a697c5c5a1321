/*
 * Supplies the window with what it needs around a FAT volume's tree: reading it from the open dump
 * or saying why that is not possible, per-node warning texts, finding nodes by path or by a
 * cluster they hold, the raw bytes of a deleted file, the preview kind of a name, a size-limited
 * gzip inflate and the Portuguese messages about saves and problems. Nodes are matched to problems
 * and to each other by the path text, so a path is the key that links ReadWindowVolumeTree's
 * result to VolumeNodeWarnings, VolumeNodeAt and the messages.
 */
#include "VolumeFolders.h"

#include <zlib.h>

#include <algorithm>
#include <cctype>

#include "ClusterChain.h"
#include "DumpVolumeTree.h"

namespace {

// How many problems the warning after extracting everything names; the rest are counted.
constexpr std::size_t kProblemsShown = 5;

std::string Number(std::int64_t value) {
  return std::to_string(value);
}

// How a cluster chain that stops at a fault goes on, for "a cadeia de clusters <this>".
std::string ChainEndText(ChainEnd end, std::uint32_t value) {
  const std::string cluster = Number(value);
  switch (end) {
    case ChainEnd::Loop:
      return "volta ao cluster " + cluster;
    case ChainEnd::Free:
      return "encontra uma entrada livre depois do cluster " + cluster;
    case ChainEnd::Bad:
      return "encontra um cluster defeituoso depois do cluster " + cluster;
    case ChainEnd::PastEnd:
      return "chega ao cluster " + cluster + ", que o volume não tem";
    case ChainEnd::Unreadable:
      return "sai da imagem: ela termina antes da entrada do cluster " + cluster;
    case ChainEnd::Ended:
    case ChainEnd::Limit:
      break;
  }
  return "termina";
}

std::string BytesOf(std::int64_t readable, std::int64_t size) {
  return " (" + Number(readable) + " de " + Number(size) + " bytes)";
}

// Each kind's text ends with what was done about the problem; a kind that is not listed gives an
// empty text.
std::string ProblemText(const VolumeProblem& p) {
  switch (p.kind) {
    case VolumeProblemKind::FolderChainBroken:
      return "a cadeia de clusters da pasta " + ChainEndText(p.chainEnd, p.value) +
             "; lida até ali";
    case VolumeProblemKind::FolderBeyondDump:
      return "a pasta fica em parte ou toda além do fim da imagem; lida até ali";
    case VolumeProblemKind::FolderTooLong:
      return "a pasta tem mais de " + Number(MaxFolderEntries) + " entradas; lida até ali";
    case VolumeProblemKind::FolderTooDeep:
      return "aninhada em mais de " + Number(MaxFolderDepth) + " pastas; seu conteúdo não é lido";
    case VolumeProblemKind::FolderSeenBefore:
      return "a pasta começa no cluster " + Number(p.value) +
             ", já lido como outra pasta; não é lida de novo";
    case VolumeProblemKind::FolderCrossLinked:
      return "a cadeia de clusters da pasta entra no cluster " + Number(p.value) +
             ", que pertence a outra pasta; lida até ali";
    case VolumeProblemKind::InvalidEntry:
      return "a entrada " + Number(p.value) +
             " da pasta não é uma entrada de diretório válida; lida até ali";
    case VolumeProblemKind::LongNameMismatch:
      return "o nome longo antes desta entrada não pertence a ela (a soma de verificação difere); "
             "usado o nome curto";
    case VolumeProblemKind::LongNameBroken:
      return "o nome longo antes desta entrada está incompleto ou fora de ordem; usado o nome "
             "curto";
    case VolumeProblemKind::FileChainShort:
      return "incompleto: a cadeia de clusters " + ChainEndText(p.chainEnd, p.value) +
             BytesOf(p.readable, p.size);
    case VolumeProblemKind::FileBeyondDump:
      return "incompleto: a imagem termina antes do fim do arquivo" + BytesOf(p.readable, p.size);
    case VolumeProblemKind::FileCutByDump:
      return "incompleto: a imagem ficou menor enquanto era lida" + BytesOf(p.readable, p.size);
    case VolumeProblemKind::FileCrossLinked:
      return "compartilha clusters com outro arquivo ou pasta (cluster " + Number(p.value) + ")";
  }
  return "";
}

// Each byte goes through unsigned char because std::tolower on a negative char value is undefined.
std::string Lowered(std::string_view text) {
  std::string lowered(text);
  std::transform(lowered.begin(), lowered.end(), lowered.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return lowered;
}

std::string NameOf(const VolumeNode& node) {
  return "\"" + node.name + "\"";
}

}  // namespace

std::string VolumeNodePath(const VolumeTree& tree, int index) {
  return PathOf(tree, static_cast<std::size_t>(index));
}

// A live node with the path wins; otherwise the first deleted node with it; -1 when no node has
// it. Each call builds the path of every node.
int VolumeNodeAt(const VolumeTree& tree, const std::string& path) {
  int found = -1;
  for (std::size_t i = 0; i < tree.nodes.size(); ++i) {
    if (VolumeNodePath(tree, static_cast<int>(i)) == path) {
      if (!tree.nodes[i].deleted) {
        return static_cast<int>(i);
      }
      // A later deleted match never replaces the first one.
      found = found < 0 ? static_cast<int>(i) : found;
    }
  }
  return found;
}

WindowVolumeTree ReadWindowVolumeTree(const DumpImage& dump, bool includeDeleted) {
  WindowVolumeTree result;
  // A dump with no path means none was opened.
  if (dump.DumpPath().empty()) {
    result.unavailable = "Abra um dump do firmware para ver as pastas do volume.";
    return result;
  }
  if (dump.IsDirectoryTable()) {
    result.unavailable =
        "Este dump tem uma tabela de diretórios (TITAN FILE SYSTEM), não um volume FAT: não há "
        "pastas do volume a mostrar.";
    return result;
  }
  VolumeTree tree = ReadDumpVolumeTree(dump, {.includeDeleted = includeDeleted});
  if (!tree.Readable()) {
    result.unavailable =
        "O cluster raiz deste dump não contém um diretório válido: não há pastas do volume a "
        "mostrar.";
    return result;
  }
  // unavailable stays empty exactly when a readable tree is returned.
  result.tree = std::move(tree);
  return result;
}

std::map<int, std::string> VolumeNodeWarnings(const VolumeTree& tree) {
  // Only live nodes are indexed, so problems attach only to them; emplace keeps the first index of
  // a repeated path.
  std::map<std::string, int> indexByPath;
  for (std::size_t i = 0; i < tree.nodes.size(); ++i) {
    if (!tree.nodes[i].deleted) {
      indexByPath.emplace(VolumeNodePath(tree, static_cast<int>(i)), static_cast<int>(i));
    }
  }
  std::map<int, std::string> warnings;
  for (const VolumeProblem& problem : tree.problems) {
    const auto node = indexByPath.find(PathOf(tree, problem));
    // A problem whose path names no live node gets no warning.
    if (node == indexByPath.end()) {
      continue;
    }
    // Several problems on one node are joined one per line.
    std::string& text = warnings[node->second];
    if (!text.empty()) {
      text += '\n';
    }
    text += ProblemText(problem);
  }
  return warnings;
}

// Returns the first live node, in node order, whose chain holds the cluster, or -1; each node's
// chain is followed anew on every call.
int VolumeNodeHoldingCluster(VolumeBytes& bytes, const VolumeTree& tree, std::uint32_t cluster) {
  const FatVolume& volume = tree.volume;
  for (std::size_t i = 0; i < tree.nodes.size(); ++i) {
    const VolumeNode& node = tree.nodes[i];
    if (node.deleted || !volume.HoldsCluster(node.firstCluster)) {
      continue;
    }
    // A file's chain is as long as its size needs; a folder's runs to its end.
    const std::size_t limit =
        node.directory
            ? volume.clusterCount
            : static_cast<std::size_t>((std::int64_t{node.size} + volume.clusterSize - 1) /
                                       volume.clusterSize);
    // A file of 5000 bytes with 4096-byte clusters has limit (5000 + 4095) / 4096 = 2, so clusters
    // past its size are not searched; a size of 0 gives a limit of 0.
    const ClusterChain chain = FollowChain(bytes, volume, node.firstCluster, limit);
    if (std::find(chain.clusters.begin(), chain.clusters.end(), cluster) != chain.clusters.end()) {
      return static_cast<int>(i);
    }
  }
  return -1;
}

void LoadDeletedVolumeFile(VolumeBytes& bytes, const FatVolume& volume, const VolumeNode& file,
                           MemoryStream& stream) {
  stream.Clear();
  // A first cluster outside the volume leaves the stream empty.
  if (!volume.HoldsCluster(file.firstCluster)) {
    return;
  }
  const std::int64_t start = volume.ClusterOffset(file.firstCluster);
  // Clusters are numbered from 2, so the offset of cluster clusterCount + 2 is where the last
  // cluster ends.
  const std::int64_t volumeEnd = volume.ClusterOffset(volume.clusterCount + 2);
  // The read stops at the file's size, the volume's end or the dump's end: start 1000, size 5000,
  // dump 3000 bytes give end 3000 and 2000 bytes; a dump ending before start gives end equal to
  // start and an empty stream.
  const std::int64_t end =
      std::min({start + std::int64_t{file.size}, volumeEnd, std::max(bytes.Size(), start)});
  std::vector<std::uint8_t> buffer(static_cast<std::size_t>(end - start));
  bytes.Read(start, buffer);
  stream.Write(buffer);
  // Rewound so that readers of the stream start at its first byte.
  stream.Seek(0);
}

VolumePreview VolumePreviewOf(std::string_view name) {
  const std::string lowered = Lowered(name);
  // The test is case-insensitive; "x.bmp.gz" does not end in ".bmp", so the order of the two tests
  // does not matter.
  if (lowered.ends_with(".bmp")) {
    return VolumePreview::Bitmap;
  }
  if (lowered.ends_with(".bmp.gz")) {
    return VolumePreview::GzipBitmap;
  }
  return VolumePreview::None;
}

std::optional<std::vector<std::uint8_t>> GunzipBounded(std::span<const std::uint8_t> data,
                                                       std::size_t limit) {
  z_stream stream{};
  // 16 + the largest window: gzip data only.
  if (inflateInit2(&stream, 16 + MAX_WBITS) != Z_OK) {
    return std::nullopt;
  }
  std::vector<std::uint8_t> out;
  std::uint8_t chunk[64 << 10];
  stream.next_in = const_cast<Bytef*>(data.data());
  // avail_in is a uInt, so the size is clamped to fit it.
  stream.avail_in = static_cast<uInt>(std::min<std::size_t>(data.size(), UINT32_MAX));
  int status = Z_OK;
  while (status == Z_OK) {
    stream.next_out = chunk;
    stream.avail_out = sizeof chunk;
    status = inflate(&stream, Z_NO_FLUSH);
    const std::size_t produced = sizeof chunk - stream.avail_out;
    // The check comes before appending: with a limit of 100, chunks of 60 and 60 fail on the
    // second, and the result is nothing rather than 100 bytes.
    if (out.size() + produced > limit) {
      status = Z_MEM_ERROR;
      break;
    }
    out.insert(out.end(), chunk, chunk + produced);
    // No output with no input left means inflate cannot go on; this ends the loop.
    if (status == Z_OK && produced == 0 && stream.avail_in == 0) {
      status = Z_BUF_ERROR;  // the data ends before the gzip member does
    }
  }
  inflateEnd(&stream);
  // Only a stream that reached its end counts; inflate stops at the end of the first gzip member,
  // so bytes after it are ignored.
  if (status != Z_STREAM_END) {
    return std::nullopt;
  }
  return out;
}

std::string MissingBytesMessage(const VolumeTree& tree, int index, std::int64_t saved) {
  const VolumeNode& file = tree.nodes[static_cast<std::size_t>(index)];
  // Deleted files, and files saved whole or longer, get no message.
  if (file.deleted || saved >= std::int64_t{file.size}) {
    return {};
  }
  // A size of 10000 with 6000 saved gives "faltam 4000 de 10000 bytes", followed by the node's
  // warnings, if any.
  std::string text = "O arquivo " + NameOf(file) + " foi salvo incompleto: faltam " +
                     Number(file.size - saved) + " de " + Number(file.size) + " bytes.";
  const auto warnings = VolumeNodeWarnings(tree);
  if (const auto warning = warnings.find(index); warning != warnings.end()) {
    text += "\n\n" + warning->second;
  }
  return text;
}

// Used with the count LoadDeletedVolumeFile produced, which starts at the first cluster and
// ignores any chain.
std::string DeletedGuessMessage(const VolumeNode& file, std::int64_t saved) {
  return "O arquivo " + NameOf(file) + " foi apagado: o que foi salvo é um palpite, os " +
         Number(saved) +
         " bytes a partir do seu primeiro cluster, que podem já pertencer a outro arquivo.";
}

std::string VolumeProblemsMessage(const VolumeTree& tree) {
  const std::size_t count = tree.problems.size();
  if (count == 0) {
    return {};
  }
  // Singular and plural headings; the count is of every problem, listed or not.
  std::string text = count == 1 ? "Foi encontrado 1 problema no volume:"
                                : "Foram encontrados " + Number(static_cast<std::int64_t>(count)) +
                                      " problemas no volume:";
  text += "\n";
  // Each listed problem is given as its path, then its text.
  for (std::size_t i = 0; i < count && i < kProblemsShown; ++i) {
    // Appended piece by piece: GCC 12's -O3 -Wrestrict misreads "\n" + std::string.
    text.append("\n").append(PathOf(tree, tree.problems[i])).append(": ");
    text += ProblemText(tree.problems[i]);
  }
  if (count > kProblemsShown) {
    // With 8 problems, 5 are listed and the text ends "... e mais 3.".
    text += "\n... e mais " + Number(static_cast<std::int64_t>(count - kProblemsShown)) + ".";
  }
  return text;
}
