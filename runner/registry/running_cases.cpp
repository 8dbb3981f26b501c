#include "runner/registry/running_cases.hpp"

#include <atomic>
#include <chrono>
#include <thread>

namespace runner {

// One running case. The state orders everything: the name and the sink are
// written before it becomes Running and read only while it is.
struct Slot {
    enum State : int { Free, Claimed, Running, Leaving };
    std::atomic<int> state{Free};
    const char* name = nullptr;
    std::size_t name_size = 0;
    CaptureSink* sink = nullptr;  // one counted reference, while Running
    std::size_t number = 0;       // the case's place in the start order
};

namespace {

struct Slots {
    Slot* items;
    std::size_t count;
};

// Never freed: a case of an earlier run may still hold a slot.
std::atomic<Slots*> g_slots{nullptr};
std::atomic<bool> g_frozen{false};

// Plain pointers, so that threads have nothing to tear down at exit.
thread_local const char* t_case = nullptr;
thread_local std::size_t t_case_size = 0;

// How long a case that ends after the freeze waits for the process to end
// before it goes on, keeping its sink for good.
constexpr std::chrono::seconds kFrozenWait{30};

}  // namespace

void reserve_running_cases(std::size_t count) {
    Slots* current = g_slots.load();
    if (current != nullptr && current->count >= count) return;
    g_slots.store(new Slots{new Slot[count], count});
}

RunningCase::RunningCase(std::size_t number, std::string_view name, const SinkRef& sink) {
    Slots* slots = g_slots.load();
    if (slots == nullptr) return;
    for (std::size_t i = 0; i < slots->count; ++i) {
        Slot& slot = slots->items[i];
        int expected = Slot::Free;
        if (!slot.state.compare_exchange_strong(expected, Slot::Claimed)) continue;
        slot.name = name.data();
        slot.name_size = name.size();
        slot.sink = SinkRef(sink).leak();  // a reference of the slot's own
        slot.number = number;
        slot.state.store(Slot::Running);
        slot_ = &slot;
        return;
    }
}

RunningCase::~RunningCase() {
    if (slot_ == nullptr) return;
    // Sequentially consistent, as is the freeze: either a reader sees the
    // case leaving and passes it by, or the case sees the freeze and stays.
    slot_->state.store(Slot::Leaving);
    if (g_frozen.load()) {
        const auto give_up = std::chrono::steady_clock::now() + kFrozenWait;
        while (std::chrono::steady_clock::now() < give_up) std::this_thread::sleep_for(std::chrono::milliseconds(50));
        return;  // the sink stays, in case a reader still holds it
    }
    SinkRef::adopt(slot_->sink);  // released here
    slot_->sink = nullptr;
    slot_->state.store(Slot::Free);
}

std::string_view current_case_name() {
    if (t_case == nullptr) return {};
    return std::string_view(t_case, t_case_size);
}

void set_current_case_name(std::string_view name) {
    t_case = name.empty() ? nullptr : name.data();
    t_case_size = name.size();
}

void freeze_running_cases() noexcept { g_frozen.store(true); }

void visit_running_cases(void (*visit)(std::string_view name, CaptureSink* sink, void* context),
                         void* context) noexcept {
    Slots* slots = g_slots.load();
    if (slots == nullptr) return;
    // In start order: each round takes the earliest case not yet visited.
    // There are as many slots as threads, so this is short.
    bool visited_any = false;
    std::size_t last = 0;
    for (;;) {
        Slot* next = nullptr;
        for (std::size_t i = 0; i < slots->count; ++i) {
            Slot& slot = slots->items[i];
            if (slot.state.load() != Slot::Running || (visited_any && slot.number <= last)) continue;
            if (next == nullptr || slot.number < next->number) next = &slot;
        }
        if (next == nullptr) return;
        visited_any = true;
        last = next->number;
        visit(std::string_view(next->name, next->name_size), next->sink, context);
    }
}

}  // namespace runner
