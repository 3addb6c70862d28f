// The floor of the whole-process build benchmark: a program that does what `tessaron-cli build`
// must do and nothing more. It parses the configuration's three documents with pugixml and
// writes three files of the images' sizes as one set, the same safe way as the images: into a
// fresh folder, each file flushed to disk, the folder flushed, then put in the place of the
// floor's own folder in one step (renameat2 with RENAME_EXCHANGE), the parent flushed.
// Usage: bench-build-floor CONFIG_DIR
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <linux/fs.h>
#include <pugixml.hpp>
#include <stdio.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace {

bool writeFile(int dirFd, const char* name, std::size_t size, char fill) {
    const int fd = ::openat(dirFd, name, O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd < 0) {
        return false;
    }
    const std::string data(size, fill);
    bool ok = ::write(fd, data.data(), data.size()) == static_cast<ssize_t>(data.size());
    ok = ::fsync(fd) == 0 && ok;
    return ::close(fd) == 0 && ok;
}

bool removeFolder(int parentFd, const char* name) {
    const int fd = ::openat(parentFd, name, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) {
        return false;
    }
    for (const char* file : {"base1.bin", "base2.bin", "base3.bin"}) {
        (void)::unlinkat(fd, file, 0);
    }
    ::close(fd);
    return ::unlinkat(parentFd, name, AT_REMOVEDIR) == 0;
}

} // namespace

int main(int argc, char* argv[]) {
    if (argc != 2) {
        return 2;
    }
    const std::string dir = argv[1];
    for (const char* name : {"/ParGen.xml", "/DALI_Access.xml", "/DALI2_Access.xml"}) {
        pugi::xml_document doc;
        if (!doc.load_file((dir + name).c_str())) {
            std::fprintf(stderr, "%s%s did not parse\n", dir.c_str(), name);
            return 1;
        }
    }
    const int parentFd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (parentFd < 0 || ::mkdirat(parentFd, "floor.new", 0777) != 0) {
        return 1;
    }
    const int tmpFd = ::openat(parentFd, "floor.new", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (tmpFd < 0 || !writeFile(tmpFd, "base1.bin", 10496, '\1') ||
        !writeFile(tmpFd, "base2.bin", 2048, '\2') || !writeFile(tmpFd, "base3.bin", 8448, '\3') ||
        ::fsync(tmpFd) != 0) {
        return 1;
    }
    struct stat st {};
    const bool exists = ::fstatat(parentFd, "floor", &st, 0) == 0;
    if (::renameat2(parentFd, "floor.new", parentFd, "floor",
                    exists ? RENAME_EXCHANGE : RENAME_NOREPLACE) != 0) {
        return 1;
    }
    (void)::fsync(parentFd);
    ::close(tmpFd);
    if (exists && !removeFolder(parentFd, "floor.new")) {
        return 1;
    }
    return 0;
}
