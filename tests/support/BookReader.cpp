// A program that reads the address book and quits while its reads still run, as the app does when
// it is closed during a client-care or team import of a large book.
//
//   tallyo-book-reader HOME
//
// It starts as many reads of HOME's address book as there are workers and two more, waits for the
// first to land (the others are then matching numbers), and returns from main at once: the exit
// handlers run while the workers still read. It exits 0 unless the exit crashes.
//
//   tallyo-book-reader --photos BOOK CACHES
//
// Reads BOOK as the imports do, its pictures written to CACHES' photo folder, and prints the file
// of each contact's picture, a line each ("" for none): a read in another process on one home.
#include <cstdlib>
#include <cstdio>
#include <string>
#include <thread>

#include <nlohmann/json.hpp>

#include "foundation/Contacts.h"
#include "platform/core/RunLoop.h"
#include "Waits.h"

int main(int argc, char** argv) {
    if (argc == 4 && std::string(argv[1]) == "--photos") {
        for (const services::Contact& contact : contactsWithPhotoFiles(argv[2], argv[3])) std::printf("%s\n", contact.photo.c_str());
        return 0;
    }
    if (argc != 2) {
        std::fprintf(stderr, "usage: tallyo-book-reader HOME | --photos BOOK CACHES\n");
        return 2;
    }
    setenv("TALLYO_HOME", argv[1], 1);
    bool landed = false;
    const unsigned reads = std::thread::hardware_concurrency() + 2;
    for (unsigned i = 0; i < reads; ++i) readPersonItems([&landed](Json items, bool) { landed = !items.empty(); });
    if (!core::RunLoop::main().runUntil([&] { return landed; }, tallyo::test::kBookWait)) {
        std::fprintf(stderr, "tallyo-book-reader: no read landed\n");
        return 3;
    }
    return 0;
}
