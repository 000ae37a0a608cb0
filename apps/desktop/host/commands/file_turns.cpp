/*
 * Hands out rising numbers and blocks a call until each lower open number has named a different
 * file. Tickets share ownership of one mutex-guarded book; naming a file and ending a ticket both
 * wake the waiters to check again.
 */
#include "commands/file_turns.hpp"

namespace sk::cmd {

FileTurns::FileTurns() : book_(std::make_shared<Book>()) {}

std::shared_ptr<FileTurns::Ticket> FileTurns::take() {
    std::lock_guard lock(book_->mutex);
    std::uint64_t n = book_->next++;
    book_->open.emplace(n, std::nullopt);
    return std::shared_ptr<Ticket>(new Ticket(book_, n));
}

FileTurns::Ticket::~Ticket() {
    {
        std::lock_guard lock(book_->mutex);
        book_->open.erase(number_);
    }
    book_->changed.notify_all();
}

void FileTurns::Ticket::wait_for(const std::string& key) {
    std::unique_lock lock(book_->mutex);
    auto mine = book_->open.find(number_);
    if (mine == book_->open.end()) return;
    mine->second = key;
    book_->changed.notify_all();
    book_->changed.wait(lock, [&] {
        for (const auto& [n, file] : book_->open) {
            // The map is ordered by number, so ticket 5 looks no further than 4.
            if (n >= number_) break;
            if (!file || *file == key) return false;
        }
        return true;
    });
}

}  // namespace sk::cmd
