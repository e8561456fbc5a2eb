#include "FolderLock.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include "Varnel.h"

FolderLock::FolderLock(std::string folder, std::string program)
    : FFolder(std::move(folder)), FProgram(std::move(program))
{
}

FolderLock::~FolderLock()
{
    if (FFd >= 0)
        ::close(FFd); // drops the lock
}

bool FolderLock::TryLock()
{
    if (FLocked)
        return true;
    if (FFd < 0) {
        const std::string path = FFolder + "/" + FileName;
        FFd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0666);
        // A lock file made by another user may be read-only for us; an
        // flock needs no write access.
        if (FFd < 0 && errno == EACCES)
            FFd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
        if (FFd < 0)
            throw VarnelError("Cannot lock the working folder " + FFolder + ": " + std::strerror(errno));
    }
    int result;
    do
        result = ::flock(FFd, LOCK_EX | LOCK_NB);
    while (result != 0 && errno == EINTR);
    if (result != 0) {
        if (errno != EWOULDBLOCK)
            throw VarnelError("Cannot lock the working folder " + FFolder + ": " + std::strerror(errno));
        ReadHolder();
        return false;
    }
    FLocked = true;
    // Who holds it; a read-only lock file simply goes without.
    const std::string holder = std::to_string(::getpid()) + " " + FProgram + "\n";
    if (::ftruncate(FFd, 0) == 0) {
        const ssize_t written = ::pwrite(FFd, holder.data(), holder.size(), 0);
        static_cast<void>(written);
    }
    return true;
}

void FolderLock::ReadHolder()
{
    FHolderPid = 0;
    FHolderProgram.clear();
    char buffer[256];
    const ssize_t got = ::pread(FFd, buffer, sizeof buffer - 1, 0);
    if (got <= 0)
        return;
    const std::string text(buffer, static_cast<std::size_t>(got));
    std::size_t i = 0;
    long pid = 0;
    while (i < text.size() && text[i] >= '0' && text[i] <= '9' && pid < 100000000)
        pid = pid * 10 + (text[i++] - '0');
    if (i == 0 || i >= text.size() || text[i] != ' ')
        return;
    const auto end = text.find('\n', i + 1);
    if (end == std::string::npos)
        return;
    FHolderPid = pid;
    FHolderProgram = text.substr(i + 1, end - i - 1);
}

std::string FolderLock::InUseMessage() const
{
    const std::string holder = FHolderPid > 0
        ? (FHolderProgram.empty() ? "another program" : FHolderProgram) + " (process " + std::to_string(FHolderPid) + ")"
        : "another program";
    return "The working folder " + FFolder + " is in use by " + holder +
        ". Close it first, or start " + FProgram + " in another folder.";
}
