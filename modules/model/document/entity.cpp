#include "model/document/entity.hpp"

#include <utility>
#include <vector>

namespace sk::doc::entity {

namespace {

// A group's own members without its children.
void copy_own(Group& to, const Group& from) {
    to.id = from.id;
    to.name = from.name;
    to.category = from.category;
    to.info = from.info;
}

// Copies a tree of entities level by level: every group is copied without its children first,
// and its children are queued, so no copy recurses into a child group.
void copy_children(const std::vector<Entity>& from, std::vector<Entity>& to) {
    struct Job {
        const std::vector<Entity>* from;
        std::vector<Entity>* to;
    };
    std::vector<Job> jobs{{&from, &to}};
    while (!jobs.empty()) {
        const Job job = jobs.back();
        jobs.pop_back();
        // Reserved in full, so the addresses of the new children stay put while queued.
        job.to->reserve(job.from->size());
        for (const Entity& e : *job.from) {
            if (const Group* g = e.get_if<Group>()) {
                Group copy;
                copy_own(copy, *g);
                job.to->emplace_back(std::move(copy));
                jobs.push_back({&g->children, &job.to->back().get_if<Group>()->children});
            } else {
                job.to->push_back(e);
            }
        }
    }
}

}  // namespace

Group::Group() = default;
Group::Group(Group&&) noexcept = default;
Group& Group::operator=(Group&&) noexcept = default;

Group::Group(const Group& other) {
    copy_own(*this, other);
    copy_children(other.children, children);
}

Group& Group::operator=(const Group& other) {
    if (this != &other) {
        Group copy(other);
        *this = std::move(copy);
    }
    return *this;
}

Group::~Group() {
    // Children that are groups with children of their own are taken apart on the heap: each
    // one is emptied before it is destroyed, so no destructor recurses.
    std::vector<Entity> pending;
    auto take = [&pending](std::vector<Entity>& list) {
        for (Entity& e : list) {
            Group* g = e.get_if<Group>();
            if (g && !g->children.empty()) pending.push_back(std::move(e));
        }
    };
    take(children);
    while (!pending.empty()) {
        Entity e = std::move(pending.back());
        pending.pop_back();
        take(e.get_if<Group>()->children);
    }
}

}  // namespace sk::doc::entity
