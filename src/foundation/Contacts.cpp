#include "foundation/Contacts.h"

#include <atomic>
#include <cctype>
#include <chrono>
#include <cerrno>
#include <cstdio>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <dirent.h>
#include <fcntl.h>
#include <filesystem>
#include <functional>
#include <map>
#include <mutex>
#include <set>
#include <sys/stat.h>
#include <system_error>
#include <thread>
#include <unistd.h>

#include <nlohmann/json.hpp>

#include "foundation/InputChecks.h"
#include "platform/core/AppHome.h"
#include "platform/core/Crypto.h"
#include "platform/core/Dispatch.h"

namespace fs = std::filesystem;

namespace {

// The photo folder's reads under way: what each has named so far, so that a read that ends
// clears from the folder only what no other read still names or writes. Made once and never
// destroyed: a read may still run on a worker while the app quits.
struct PhotoReads {
    std::mutex mutex;
    uint64_t started = 0;
    uint64_t lastCleared = 0;  // the read that last cleared the folder
    std::map<uint64_t, std::set<std::string>> underWay;
    // Per caches folder, the lock that other processes' reads are seen by (below).
    struct ProcessLock {
        int fd = -1;  // kept open while the process runs: closing any descriptor of the file lets go of its lock
        size_t holders = 0;  // this process's reads under way
    };
    std::map<std::string, ProcessLock> locks;
};

PhotoReads& photoReads() {
    static PhotoReads* reads = new PhotoReads;
    return *reads;
}

// Reads in other processes on one home (the one-run guard normally keeps to one) are seen through a
// POSIX record lock on a file beside the folder: a process holds it shared while any of its reads
// is under way, and removes files from the folder only while it holds it alone, so no read under
// way anywhere loses a file it named. Record locks are the process's own: its reads never stand
// in each other's way (they share what they name through PhotoReads), and the system lets go of
// them however the process ends.
bool setLock(int fd, short type) {
    struct flock lock {};
    lock.l_type = type;
    lock.l_whence = SEEK_SET;  // from 0 to the end of the file, however long it grows
    return ::fcntl(fd, F_SETLK, &lock) == 0;
}

fs::path lockPath(const fs::path& caches) { return caches / "ContactPhotos.lock"; }

// Whether the file open as `fd` is the one at `path`: other processes lock the one they find there.
bool isAtItsPlace(int fd, const fs::path& path) {
    struct stat atPlace {}, kept {};
    return ::stat(path.c_str(), &atPlace) == 0 && ::fstat(fd, &kept) == 0 && atPlace.st_ino == kept.st_ino &&
           atPlace.st_dev == kept.st_dev;
}

// Counts a read of this process in, taking the shared lock for the first: it waits while another
// process clears the folder (a listing and its removals), 5 s at the most; a read that cannot
// have it goes on unguarded rather than not at all. False when the read is not counted in (the
// lock's file cannot be made).
bool holdReadLock(PhotoReads::ProcessLock& held, const fs::path& caches) {
    if (held.holders > 0) {
        ++held.holders;
        return true;
    }
    // Opened again when the file the process holds is no longer the one at its place (the caches
    // were emptied): other processes lock the one they find there.
    const fs::path path = lockPath(caches);
    if (held.fd >= 0 && !isAtItsPlace(held.fd, path)) {
        ::close(held.fd);
        held.fd = -1;
    }
    if (held.fd < 0) {
        core::makeOwnerOnlyDirectories(caches);
        held.fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, S_IRUSR | S_IWUSR);
    }
    if (held.fd < 0) return false;
    held.holders = 1;
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (!setLock(held.fd, F_RDLCK) && (errno == EACCES || errno == EAGAIN || errno == EINTR) &&
           std::chrono::steady_clock::now() < until)
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    return true;
}

constexpr std::string_view kTemporary = ".tmp-";

// Whether the folder's `name` is one the app makes: a picture's digest (40 lowercase hex digits),
// or that followed by kTemporary and a tail of letters, digits and "-" (a write's temporary name,
// as this build and earlier ones made it). Only such names are ever removed from the folder.
bool madeHere(std::string_view name) {
    constexpr size_t kDigest = 40;
    if (name.size() < kDigest) return false;
    for (size_t i = 0; i < kDigest; ++i)
        if (!std::isdigit(static_cast<unsigned char>(name[i])) && (name[i] < 'a' || name[i] > 'f')) return false;
    if (name.size() == kDigest) return true;
    name.remove_prefix(kDigest);
    if (!name.starts_with(kTemporary) || name.size() == kTemporary.size()) return false;
    name.remove_prefix(kTemporary.size());
    for (char c : name)
        if (!std::isalnum(static_cast<unsigned char>(c)) && c != '-') return false;
    return true;
}

// The names in the folder open as `folder`, read through a descriptor of their own.
std::vector<std::string> namesIn(int folder) {
    std::vector<std::string> names;
    const int listing = ::openat(folder, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (listing < 0) return names;
    DIR* dir = ::fdopendir(listing);
    if (!dir) {
        ::close(listing);
        return names;
    }
    while (const dirent* entry = ::readdir(dir)) {
        const std::string_view name = entry->d_name;
        if (name != "." && name != "..") names.emplace_back(name);
    }
    ::closedir(dir);
    return names;
}

// Pictures are handed on as files in the caches' ContactPhotos, so image views load them like any
// other local picture. A file is named by the digest of its bytes (one picture shared by several
// contacts is one file), is written whole before it takes its name, so a reader never sees half
// of one, and is not synced: a cache file lost in a crash is written again at the next read. A
// read that ends leaves the folder holding only the pictures of the book it read, and removes
// the temporary files of writes a quit cut short. The files are written on threads of the read's
// own while the book is parsed: a large book's pictures take as long to write as to read, and
// four writers keep up with the parse where fewer fall behind (pictures are decoded and digested
// side by side, off the parse). The folder is opened once, never through a link (a folder that
// is a link gets no files, and its contacts no pictures), and every file is made, renamed and
// removed through that descriptor; only names the app makes are ever removed.
class PhotoFolder {
public:
    explicit PhotoFolder(const fs::path& caches) : folder_(caches / "ContactPhotos"), caches_(caches.string()) {
        PhotoReads& reads = photoReads();
        std::lock_guard lock(reads.mutex);
        read_ = ++reads.started;
        reads.underWay[read_];
        locked_ = holdReadLock(reads.locks[caches_], caches);
    }
    ~PhotoFolder() {
        if (!ended_) end(false);
        if (fd_ >= 0) ::close(fd_);
    }
    PhotoFolder(const PhotoFolder&) = delete;
    PhotoFolder& operator=(const PhotoFolder&) = delete;

    // Hands a picture to the writers; what is kept is a ticket, the number of the picture in the
    // read, whose file end() tells. Its bytes (decoded from its base64), digest and write are the
    // writers'.
    std::string keep(services::HeldPicture picture) {
        std::unique_lock lock(mutex_);
        if (writers_.empty())
            for (size_t i = 0; i < kWriters; ++i) writers_.emplace_back([this] { writeQueued(); });
        // A few megabytes wait at most: the parse never runs far ahead of the disk, and runs on
        // while the writers catch up with a burst.
        roomy_.wait(lock, [this] { return queuedBytes_ < kQueuedBytes; });
        const size_t ticket = tickets_++;
        queuedBytes_ += picture.text.size();
        queue_.push_back({ticket, std::move(picture)});
        // A sleeping writer is woken only for more than the writers awake will take: a wake is a
        // system call, and the writers mostly keep up.
        if (waiting_ > 0 && queue_.size() > kWriters - waiting_) queued_.notify_one();
        return std::to_string(ticket);
    }

    // The read is over, its files written: the path of each ticket's file, "" for one that could
    // not be written. With `cleared`, every file of the folder that this read did not name goes,
    // unless a read begun later has cleared it already (its book is the newer one) or another read
    // under way names it; temporary files go once no other read is under way.
    std::vector<std::string> end(bool cleared) {
        ended_ = true;
        {
            std::lock_guard lock(mutex_);
            closing_ = true;
            queued_.notify_all();
        }
        for (std::thread& writer : writers_) writer.join();
        std::vector<std::string> paths(names_.size());
        for (size_t ticket = 0; ticket < names_.size(); ++ticket)
            if (whole_[names_[ticket]]) paths[ticket] = (folder_ / names_[ticket]).string();
        PhotoReads& reads = photoReads();
        std::lock_guard lock(reads.mutex);
        std::set<std::string> named = std::move(reads.underWay[read_]);
        reads.underWay.erase(read_);
        PhotoReads::ProcessLock& held = reads.locks[caches_];
        if (locked_) --held.holders;
        if (cleared && read_ >= reads.lastCleared) {
            reads.lastCleared = read_;
            // While another process reads, the folder keeps what it holds until a later read; so it
            // does when the lock's file was replaced while this read ran (others lock the new one).
            if (locked_ && setLock(held.fd, F_WRLCK) && isAtItsPlace(held.fd, lockPath(fs::path(caches_))))
                clear(std::move(named), reads);
        }
        if (locked_) setLock(held.fd, held.holders > 0 ? F_RDLCK : F_UNLCK);
        return paths;
    }

private:
    // Removes every file the app made in the folder that no read under way names; temporary files
    // only when no other read is under way.
    void clear(std::set<std::string> named, const PhotoReads& reads) {
        for (const auto& [other, names] : reads.underWay) named.insert(names.begin(), names.end());
        const bool alone = reads.underWay.empty();
        const int folder = opened(false);
        if (folder < 0) return;
        for (const std::string& name : namesIn(folder)) {
            if (!madeHere(name) || named.contains(name) || (!alone && name.find(kTemporary) != std::string::npos)) continue;
            ::unlinkat(folder, name.c_str(), 0);
        }
    }

    struct Picture {
        size_t ticket;
        services::HeldPicture held;
    };
    static constexpr size_t kQueuedBytes = 8 << 20;
    static constexpr size_t kWriters = 4;

    // A writer's thread: queued pictures in turn until the read ends. A picture this read named
    // already is written once.
    void writeQueued() {
        for (;;) {
            std::unique_lock lock(mutex_);
            if (!closing_ && queue_.empty()) {
                ++waiting_;
                queued_.wait(lock, [this] { return closing_ || !queue_.empty(); });
                --waiting_;
            }
            if (queue_.empty()) return;
            Picture picture = std::move(queue_.front());
            queue_.pop_front();
            queuedBytes_ -= picture.held.text.size();
            roomy_.notify_one();
            lock.unlock();
            const std::string bytes = services::pictureBytes(std::move(picture.held));
            std::string name = core::sha1Hex(bytes);
            lock.lock();
            if (names_.size() <= picture.ticket) names_.resize(picture.ticket + 1);
            names_[picture.ticket] = name;
            auto [known, added] = whole_.try_emplace(name, false);
            lock.unlock();
            if (!added) continue;
            {
                // Named before it is written: a read that ends meanwhile leaves it.
                PhotoReads& reads = photoReads();
                std::lock_guard readsLock(reads.mutex);
                reads.underWay[read_].insert(name);
            }
            bool whole = false;
            if (listed(name)) {
                struct stat held {};
                // A file cut short (a crash before its bytes reached the disk) is written again.
                whole = ::fstatat(opened(false), name.c_str(), &held, AT_SYMLINK_NOFOLLOW) == 0 && S_ISREG(held.st_mode) &&
                        uint64_t(held.st_size) == bytes.size();
            }
            if (!whole) whole = write(opened(true), name, bytes);
            lock.lock();
            known->second = whole;
        }
    }

    // Whether the folder held a file of this name when the read's first picture came: only such
    // a file may be whole already. One written since (by another read) is found by the write.
    bool listed(const std::string& name) {
        std::lock_guard lock(folderMutex_);
        if (!listed_) {
            listed_ = true;
            if (const int folder = openedLocked(false); folder >= 0)
                for (std::string& held : namesIn(folder)) listing_.insert(std::move(held));
        }
        return listing_.contains(name);
    }

    // The folder's descriptor, -1 when it cannot be opened: it is not there (and `make` is false,
    // or it cannot be made), or its place holds a link or anything else but a folder. Once open,
    // the read keeps it whatever is put in the folder's place meanwhile.
    int opened(bool make) {
        std::lock_guard lock(folderMutex_);
        return openedLocked(make);
    }
    int openedLocked(bool make) {
        if (fd_ >= 0) return fd_;
        if (make) {
            if (made_) return fd_;  // made or refused once: the read's other pictures ask no more
            made_ = true;
            core::makeOwnerOnlyDirectories(folder_);
        }
        fd_ = ::open(folder_.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        return fd_;
    }

    // Written whole before it has a name, then given one: one change to the folder per file, where
    // a temporary name and a rename are two, and the writers queue on the folder for each. A name
    // taken meanwhile (a file cut short, or one another read wrote), or a file system that makes
    // no unnamed files, takes the temporary name and the rename.
    bool write(int folder, const std::string& name, const std::string& bytes) {
        if (folder < 0) return false;
        if (const int fd = ::openat(folder, ".", O_WRONLY | O_TMPFILE | O_CLOEXEC, S_IRUSR | S_IWUSR); fd >= 0) {
            const bool linked = writeAll(fd, bytes) &&
                                ::linkat(AT_FDCWD, ("/proc/self/fd/" + std::to_string(fd)).c_str(), folder, name.c_str(),
                                         AT_SYMLINK_FOLLOW) == 0;
            ::close(fd);
            if (linked) return true;
        }
        return writeRenamed(folder, name, bytes);
    }

    static bool writeAll(int fd, const std::string& bytes) {
        const char* data = bytes.data();
        size_t left = bytes.size();
        while (left > 0) {
            const ssize_t written = ::write(fd, data, left);
            if (written < 0 && errno == EINTR) continue;
            if (written <= 0) return false;
            data += written;
            left -= size_t(written);
        }
        return true;
    }

    // Opened afresh under a temporary name of this read's own, written whole, then renamed.
    bool writeRenamed(int folder, const std::string& name, const std::string& bytes) {
        std::string temporary;
        int fd = -1;
        for (int attempt = 0; fd < 0 && attempt < 8; ++attempt) {
            temporary = name + std::string(kTemporary) + std::to_string(::getpid()) + "-" +
                        std::to_string(read_) + "-" + std::to_string(++temporaries_);
            fd = ::openat(folder, temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW,
                          S_IRUSR | S_IWUSR);
            if (fd < 0 && errno != EEXIST) return false;  // a name left by an earlier run is passed over
        }
        if (fd < 0) return false;
        const bool whole = writeAll(fd, bytes);
        if (::close(fd) != 0 || !whole || ::renameat(folder, temporary.c_str(), folder, name.c_str()) != 0) {
            ::unlinkat(folder, temporary.c_str(), 0);
            return false;
        }
        return true;
    }

    fs::path folder_;
    std::string caches_;
    bool locked_ = false;  // counted in the process's lock
    uint64_t read_ = 0;
    bool ended_ = false;
    // The writers and their queue; the name of each ticket's file, and whether each file named is
    // there whole, as the writers leave them.
    std::mutex mutex_;
    std::condition_variable queued_, roomy_;
    std::deque<Picture> queue_;
    size_t queuedBytes_ = 0, waiting_ = 0;
    bool closing_ = false;
    size_t tickets_ = 0;
    std::vector<std::string> names_;
    std::map<std::string, bool> whole_;
    std::vector<std::thread> writers_;
    // The folder as the writers found it.
    std::mutex folderMutex_;
    bool listed_ = false, made_ = false;
    int fd_ = -1;
    std::set<std::string> listing_;
    std::atomic<uint64_t> temporaries_ = 0;
};

}  // namespace

std::vector<services::Contact> contactsWithPhotoFiles(const fs::path& file, const fs::path& caches, bool* cut) {
    PhotoFolder folder(caches);
    std::vector<services::Contact> contacts = services::AddressBook::contactsHoldingPictures(
        file, [&folder](services::HeldPicture picture) { return folder.keep(std::move(picture)); }, cut);
    // Each ticket becomes its file's path; a picture that could not be written leaves its
    // contacts without one.
    const std::vector<std::string> paths = folder.end(true);
    for (services::Contact& contact : contacts)
        if (!contact.photo.empty()) contact.photo = paths.at(std::stoul(contact.photo));
    return contacts;
}

bool isCanVisitAddressBook() {
    bool granted = false;
    services::AddressBook::shared().requestAccess([&](bool answer) { granted = answer; });
    return granted;
}

Json getPersonItemByPhone(const std::string& phone) {
    Json item = Json::object();
    if (!isCanVisitAddressBook()) return item;
    for (const services::Contact& contact : contactsWithPhotoFiles(services::AddressBook::path(), core::AppHome::caches())) {
        for (std::string number : contact.phones) {
            std::erase(number, '-');
            if (number != phone) continue;
            item["phone"] = phone;
            if (!contact.photo.empty()) item["avatar"] = contact.photo;
        }
    }
    return item;
}

namespace {
// The items of getPersonItem() for these contacts, whose pictures were kept as files.
Json personItems(const std::vector<services::Contact>& contacts) {
    Json items = Json::array();
    for (const services::Contact& contact : contacts) {
        Json phones = Json::array();
        for (const std::string& number : contact.phones) {
            std::string digits;
            for (char c : number)
                if (c >= '0' && c <= '9') digits += c;
            if (digits.size() < 11) continue;
            digits = digits.substr(digits.size() - 11);
            if (checkPhone(digits)) phones.push_back(digits);
        }
        if (phones.empty()) continue;
        const std::string name = services::contactName(contact, phones[0].get<std::string>());
        Json item;
        item["avatar"] = contact.photo;
        item["name"] = name;
        item["phone"] = std::move(phones);
        item["static"] = 0;
        items.push_back(std::move(item));
    }
    return items;
}

}  // namespace

Json getPersonItem() {
    if (!isCanVisitAddressBook()) return Json::array();
    return personItems(contactsWithPhotoFiles(services::AddressBook::path(), core::AppHome::caches()));
}

void readPersonItems(std::function<void(Json items, bool cut)> done) {
    if (!isCanVisitAddressBook()) {
        dispatch::main([done = std::move(done)] { done(Json::array(), false); });
        return;
    }
    // The home's places are asked here: a worker never follows the home to another one.
    dispatch::global([file = services::AddressBook::path(), caches = core::AppHome::caches(), done = std::move(done)]() mutable {
        bool cut = false;
        auto items = std::make_shared<Json>(personItems(contactsWithPhotoFiles(file, caches, &cut)));
        dispatch::main([items, cut, done = std::move(done)] { done(std::move(*items), cut); });
    });
}
