#include "FileReplacement.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "IoError.h"
#include "TempFolder.h"

namespace {

namespace fs = std::filesystem;

std::span<const std::uint8_t> Block(const std::string& text) {
  return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
}

// The streamed file replaces what stood at its name only once the last block is written.
TEST(FileReplacementTest, AStreamedFileTakesItsNameWhenComplete) {
  const TempFolder folder;
  const fs::path path = folder.Path() / "image.img";
  WriteText(path, "an older and longer content");
  ReplaceFile(path.string(), [&](const BlockWriter& write) {
    write(Block("first "));
    EXPECT_EQ(ReadText(path), "an older and longer content");
    write(Block("second"));
  });
  EXPECT_EQ(ReadText(path), "first second");
  EXPECT_EQ(Tree(folder.Path()), std::vector<std::string>{"image.img"});
}

// A failure while the blocks come leaves nothing behind, under any name.
TEST(FileReplacementTest, AFailedStreamLeavesNoFile) {
  const TempFolder folder;
  EXPECT_THROW(ReplaceFile(folder / "image.img",
                           [](const BlockWriter& write) {
                             write(Block("part of it"));
                             throw std::runtime_error("the source failed");
                           }),
               std::runtime_error);
  EXPECT_TRUE(Tree(folder.Path()).empty());
}

// Where no file can take the name, nothing is written at all.
TEST(FileReplacementTest, AFolderInTheWayFailsBeforeAnyBlock) {
  const TempFolder folder;
  fs::create_directories(folder.Path() / "taken");
  for (const std::string& path : {folder / "taken", folder / "taken/", folder / "missing/x.img"}) {
    bool filled = false;
    try {
      ReplaceFile(path, [&filled](const BlockWriter&) { filled = true; });
      ADD_FAILURE() << path << ": no error";
    } catch (const IoError& error) {
      EXPECT_EQ(error.Path(), path);
    }
    EXPECT_FALSE(filled) << path;
  }
  EXPECT_EQ(Tree(folder.Path()), std::vector<std::string>{"taken"});
}

// The type of what stands at path itself, links not followed.
mode_t TypeAt(const std::string& path) {
  struct stat status {};
  EXPECT_EQ(::lstat(path.c_str(), &status), 0) << path;
  return status.st_mode & S_IFMT;
}

// Binds a Unix socket at path; its descriptor, or -1 when the path is too long for one.
int BindSocket(const std::string& path) {
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  if (path.size() >= sizeof address.sun_path) {
    return -1;
  }
  std::strcpy(address.sun_path, path.c_str());
  const int socket = ::socket(AF_UNIX, SOCK_STREAM, 0);
  if (::bind(socket, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
    ::close(socket);
    return -1;
  }
  return socket;
}

// An output target that is no regular file is never replaced by one: a folder, a block device
// and a socket are refused before anything is written, and stay as they were.
TEST(FileReplacementTest, TargetsThatAreNoFileAreRefusedAndKept) {
  const TempFolder folder;
  fs::create_directories(folder.Path() / "folder");
  const int socket = BindSocket(folder / "socket");
  const bool blockDevice =
      ::mknod((folder / "block").c_str(), S_IFBLK | 0600, ::makedev(7, 250)) == 0;
  struct Case {
    std::string name;
    mode_t type;
    bool made;
  };
  const Case cases[] = {
      {"folder", S_IFDIR, true},
      {"socket", S_IFSOCK, socket >= 0},
      {"block", S_IFBLK, blockDevice},  // only where the process may make device nodes
  };
  for (const Case& target : cases) {
    if (!target.made) {
      continue;
    }
    const std::string path = folder / target.name;
    bool filled = false;
    EXPECT_THROW(ReplaceFile(path, [&filled](const BlockWriter&) { filled = true; }), IoError)
        << target.name;
    EXPECT_FALSE(filled) << target.name;
    EXPECT_EQ(TypeAt(path), target.type) << target.name;
  }
  if (socket >= 0) {
    ::close(socket);
  }
}

// A pipe and a character device take the bytes, as standard output would, and stay what they
// are; so does a link that leads to one.
TEST(FileReplacementTest, PipesAndCharacterDevicesAreWrittenInto) {
  const TempFolder folder;
  const std::string pipe = folder / "pipe";
  ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
  // The reading end is open before the writer comes, and waits at most 10 s for it: a writer
  // that replaced the pipe instead never comes.
  const int readEnd = ::open(pipe.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  ASSERT_GE(readEnd, 0);
  std::string failure;
  std::thread writer([&] {
    try {
      ReplaceFile(pipe, [](const BlockWriter& write) {
        write(Block("through "));
        write(Block("the pipe"));
      });
    } catch (const std::exception& error) {
      failure = error.what();
    }
  });
  std::string received;
  for (pollfd ready{readEnd, POLLIN, 0}; ::poll(&ready, 1, 10000) > 0;) {
    char buffer[64];
    const ssize_t count = ::read(readEnd, buffer, sizeof buffer);
    if (count == 0 || (count < 0 && errno != EAGAIN)) {
      break;
    }
    received.append(buffer, static_cast<std::size_t>(std::max<ssize_t>(count, 0)));
  }
  writer.join();
  ::close(readEnd);
  EXPECT_EQ(failure, "");
  EXPECT_EQ(received, "through the pipe");
  EXPECT_EQ(TypeAt(pipe), S_IFIFO);

  // /dev/null takes anything harmlessly; reached through a link, which stays a link.
  const std::string link = folder / "null";
  fs::create_symlink("/dev/null", link);
  ReplaceFile(link, [](const BlockWriter& write) { write(Block("gone")); });
  EXPECT_EQ(TypeAt(link), S_IFLNK);
  EXPECT_EQ(TypeAt("/dev/null"), S_IFCHR);
}

// A replaced file keeps its permission bits, and a name as long as the folder allows works: the
// temporary name is short, whatever the file's own.
TEST(FileReplacementTest, AReplacedFileKeepsItsModeAndLongNamesWork) {
  const TempFolder folder;
  const std::string privateFile = folder / "private.img";
  WriteText(privateFile, "old");
  ASSERT_EQ(::chmod(privateFile.c_str(), 0600), 0);
  ReplaceFile(privateFile, [](const BlockWriter& write) { write(Block("new")); });
  EXPECT_EQ(ReadText(privateFile), "new");
  EXPECT_EQ(fs::status(privateFile).permissions() & fs::perms::mask,
            fs::perms::owner_read | fs::perms::owner_write);

  const std::string longName = folder / (std::string(251, 'n') + ".img");
  ReplaceFile(longName, [](const BlockWriter& write) { write(Block("long")); });
  EXPECT_EQ(ReadText(longName), "long");
}

}  // namespace
