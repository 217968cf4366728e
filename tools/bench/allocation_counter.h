#pragma once
// Counts every allocation through the global operator new, so a benchmark can report allocations per
// frame or step. Include from exactly one file of a benchmark executable: it replaces the global
// allocation functions.
//
// With MW_ALLOC_TRACE set in the environment, a benchmark can also record where the allocations of
// a window came from (`TraceAllocations(label)` ... `TraceAllocations(nullptr)`) and print the call
// stacks, most frequent first, with `PrintAllocationTrace()`: raw addresses, for `addr2line -Cfi -e`.
#include <dlfcn.h>
#include <execinfo.h>
#include <link.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <initializer_list>
#include <map>
#include <new>
#include <string>
#include <vector>

namespace bench {
inline std::atomic<long long> g_allocations{0};
inline long long Allocations() {
    return g_allocations.load(std::memory_order_relaxed);
}

constexpr int kTraceDepth = 24;
// Fixed storage: a trace must not allocate while it records.
constexpr int kTraceRecords = 8192;
struct AllocationRecord {
    const char* label;
    int depth;
    void* frames[kTraceDepth];
};
inline AllocationRecord g_trace[kTraceRecords];
inline std::atomic<int> g_traceCount{0};
inline std::atomic<const char*> g_traceLabel{nullptr};
inline thread_local bool t_recording = false;

inline bool TraceWanted() {
    static const bool wanted = std::getenv("MW_ALLOC_TRACE") != nullptr;
    return wanted;
}

// Starts recording under `label` (a literal), or stops with nullptr.
inline void TraceAllocations(const char* label) {
    if (!TraceWanted()) return;
    if (label) {
        // backtrace() loads its unwinder on first use, which allocates: do that outside a window.
        void* warm[2];
        backtrace(warm, 2);
    }
    g_traceLabel.store(label, std::memory_order_relaxed);
}

// Allocations made inside given functions of the executable (found by their mangled names, so the
// executable must export its symbols: ENABLE_EXPORTS), counted apart while `CountUnder` is on.
struct CodeRange {
    const char* begin = nullptr;
    const char* end = nullptr;
};
constexpr int kMaxRanges = 4;
inline CodeRange g_ranges[kMaxRanges];
inline std::atomic<bool> g_countUnder{false};
inline std::atomic<long long> g_under{0};

// Returns how many of the names were found.
inline int CountUnder(std::initializer_list<const char*> mangled) {
    int found = 0;
    for (const char* name : mangled) {
        if (found == kMaxRanges) break;
        void* start = dlsym(RTLD_DEFAULT, name);
        Dl_info info;
        void* entry = nullptr;
        if (!start || !dladdr1(start, &info, &entry, RTLD_DL_SYMENT) || !entry) continue;
        const auto* sym = static_cast<const ElfW(Sym)*>(entry);
        g_ranges[found].begin = static_cast<const char*>(start);
        g_ranges[found].end = static_cast<const char*>(start) + sym->st_size;
        ++found;
    }
    void* warm[2];
    backtrace(warm, 2);
    g_countUnder.store(found > 0);
    return found;
}
inline void StopCountingUnder() {
    g_countUnder.store(false);
}
inline long long AllocationsUnder() {
    return g_under.load(std::memory_order_relaxed);
}

inline void CountAllocation() {
    g_allocations.fetch_add(1, std::memory_order_relaxed);
    if (g_countUnder.load(std::memory_order_relaxed) && !t_recording) {
        t_recording = true;
        void* frames[kTraceDepth];
        const int depth = backtrace(frames, kTraceDepth);
        bool under = false;
        for (int i = 0; i < depth && !under; ++i) {
            const char* pc = static_cast<const char*>(frames[i]);
            for (const CodeRange& r : g_ranges)
                if (pc > r.begin && pc <= r.end) under = true;
        }
        if (under) g_under.fetch_add(1, std::memory_order_relaxed);
        t_recording = false;
    }
    const char* label = g_traceLabel.load(std::memory_order_relaxed);
    if (!label || t_recording) return;
    const int i = g_traceCount.fetch_add(1, std::memory_order_relaxed);
    if (i >= kTraceRecords) return;
    t_recording = true;
    g_trace[i].label = label;
    g_trace[i].depth = backtrace(g_trace[i].frames, kTraceDepth);
    t_recording = false;
}

inline void PrintAllocationTrace() {
    if (!TraceWanted()) return;
    g_traceLabel.store(nullptr);
    const int n = std::min(g_traceCount.load(), kTraceRecords);
    std::map<std::vector<void*>, std::map<std::string, int>> sites;
    for (int i = 0; i < n; ++i) {
        const AllocationRecord& r = g_trace[i];
        // From operator new (or this counter, when not inlined into it) on.
        std::vector<void*> stack(r.frames, r.frames + r.depth);
        ++sites[stack][r.label];
    }
    std::vector<std::pair<int, const std::vector<void*>*>> order;
    for (const auto& [stack, labels] : sites) {
        int total = 0;
        for (const auto& [label, count] : labels) total += count;
        order.emplace_back(total, &stack);
    }
    std::sort(order.begin(), order.end(), [](const auto& a, const auto& b) { return a.first > b.first; });
    std::fprintf(stderr, "allocation trace: %d allocations, %zu call stacks\n", n, order.size());
    for (const auto& [total, stack] : order) {
        std::fprintf(stderr, "--- %d:", total);
        for (const auto& [label, count] : sites[*stack]) std::fprintf(stderr, " %s=%d", label.c_str(), count);
        std::fprintf(stderr, "\n");
        std::fflush(stderr);
        backtrace_symbols_fd(stack->data(), static_cast<int>(stack->size()), 2);
    }
}
}  // namespace bench

// GCC cannot see that these deletes pair with the news below, all on malloc.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
void* operator new(std::size_t n) {
    bench::CountAllocation();
    if (void* p = std::malloc(n ? n : 1)) return p;
    throw std::bad_alloc();
}
void* operator new[](std::size_t n) {
    return operator new(n);
}
void* operator new(std::size_t n, std::align_val_t a) {
    bench::CountAllocation();
    const auto align = static_cast<std::size_t>(a);
    if (void* p = std::aligned_alloc(align, (n + align - 1) & ~(align - 1))) return p;
    throw std::bad_alloc();
}
void* operator new(std::size_t n, const std::nothrow_t&) noexcept {
    bench::CountAllocation();
    return std::malloc(n ? n : 1);
}
void* operator new[](std::size_t n, const std::nothrow_t& t) noexcept {
    return operator new(n, t);
}
void operator delete(void* p, const std::nothrow_t&) noexcept {
    std::free(p);
}
void operator delete[](void* p, const std::nothrow_t&) noexcept {
    std::free(p);
}
void operator delete(void* p) noexcept {
    std::free(p);
}
void operator delete[](void* p) noexcept {
    std::free(p);
}
void operator delete(void* p, std::size_t) noexcept {
    std::free(p);
}
void operator delete[](void* p, std::size_t) noexcept {
    std::free(p);
}
void operator delete(void* p, std::align_val_t) noexcept {
    std::free(p);
}
void operator delete(void* p, std::size_t, std::align_val_t) noexcept {
    std::free(p);
}
#pragma GCC diagnostic pop
