#pragma once

#include <algorithm>
#include <vector>

namespace blocks
{
// Listeners called in the order they were added; one may remove itself while being called.
template <typename Listener> class ListenerList
{
public:
    void add(Listener* l)
    {
        if (l != nullptr && std::find(items.begin(), items.end(), l) == items.end())
            items.push_back(l);
    }
    void remove(Listener* l) { items.erase(std::remove(items.begin(), items.end(), l), items.end()); }
    bool contains(const Listener* l) const { return std::find(items.begin(), items.end(), l) != items.end(); }
    size_t size() const { return items.size(); }

    template <typename Call> void call(Call&& c)
    {
        const auto copy = items;
        for (auto* l : copy)
            if (contains(l))
                c(*l);
    }

private:
    std::vector<Listener*> items;
};
} // namespace blocks
