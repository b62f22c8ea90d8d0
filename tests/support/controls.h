// Doubles of the list box and the native window for the list and stacking
// routines: a list box over a vector, whose calls can run a hook first as a
// control's own event handlers would, and a window that records what it was asked.
#pragma once

#include "platform/failure.h"
#include "platform/listbox.h"
#include "platform/nativewindow.h"

#include <algorithm>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace hizlikdv::testing {

class VectorListBox : public platform::ListBox {
public:
    VectorListBox() = default;
    explicit VectorListBox(std::vector<std::string> initial) : entries(std::move(initial)) {}

    short count() const override {
        ++countreads;
        if (oncount) oncount();
        return static_cast<short>(entries.size());
    }
    std::string item(short index) const override {
        if (onitem) onitem(index);
        if (index < 0 || static_cast<std::size_t>(index) >= entries.size()) throw Failure(381, "no such entry");
        return entries[static_cast<std::size_t>(index)];
    }
    void additem(const std::string& text) override {
        if (onadd) onadd(text);
        auto place = sorted ? std::upper_bound(entries.begin(), entries.end(), text) : entries.end();
        entries.insert(place, text);
    }

    std::vector<std::string> entries;
    bool sorted = false;
    mutable int countreads = 0;
    std::function<void()> oncount;
    std::function<void(short)> onitem;
    std::function<void(const std::string&)> onadd;
};

struct WindowPosCall {
    long insertafter;
    int x, y, width, height;
    unsigned flags;
    bool operator==(const WindowPosCall&) const = default;
};

class RecordingWindow : public platform::NativeWindow {
public:
    bool setwindowpos(long insertafter, int x, int y, int width, int height, unsigned flags) override {
        calls.push_back({insertafter, x, y, width, height, flags});
        if (failure) throw *failure;
        return answer;
    }

    std::vector<WindowPosCall> calls;
    bool answer = true;              // what the window system says
    std::optional<Failure> failure;  // raised while reaching the handle
};

}  // namespace hizlikdv::testing
