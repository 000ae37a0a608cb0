#pragma once
// Calls that work on one file take their turns in the order in which they arrived: of two saves of
// one plan the later call writes last, so its document is the one on disk, and an open after a save
// reads what that save wrote. Calls of different files run side by side.
//
// A call takes its ticket when it arrives (on the thread that delivers calls, in their order) and
// names its file once its arguments are read; it then waits until every earlier ticket has either
// ended or named another file. A ticket ends when its last copy goes, answered or not. Tickets only
// ever wait for earlier ones, and the workers take tasks in the order they were given, so no two
// tickets can wait for each other.

#include <condition_variable>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

namespace sk::cmd {

class FileTurns {
    struct Book;

  public:
    class Ticket {
      public:
        Ticket(const Ticket&) = delete;
        Ticket& operator=(const Ticket&) = delete;
        ~Ticket();
        // Names the file (by PlanFile::key, or a key of the command's own) and waits for the earlier
        // calls of that file.
        void wait_for(const std::string& key);

      private:
        friend class FileTurns;
        Ticket(std::shared_ptr<Book> book, std::uint64_t number) : book_(std::move(book)), number_(number) {}
        std::shared_ptr<Book> book_;
        std::uint64_t number_;
    };

    FileTurns();
    // The next ticket; taken in the order of the calls.
    std::shared_ptr<Ticket> take();

  private:
    struct Book {
        std::mutex mutex;
        std::condition_variable changed;
        std::uint64_t next = 0;
        // The tickets that have not ended, with the file each named (none while its arguments are read).
        std::map<std::uint64_t, std::optional<std::string>> open;
    };
    std::shared_ptr<Book> book_;
};

}  // namespace sk::cmd
