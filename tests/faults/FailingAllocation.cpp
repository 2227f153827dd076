// The replaced allocation functions. They pass every call on to the next definition (the C
// library's, or the sanitizer's, which then still sees every block), so only the chosen
// allocation behaves differently.

#include "FailingAllocation.h"

#include <dlfcn.h>
#include <pthread.h>

#include <atomic>
#include <cerrno>
#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <new>

namespace {

using MallocFn = void* (*)(std::size_t);
using CallocFn = void* (*)(std::size_t, std::size_t);
using ReallocFn = void* (*)(void*, std::size_t);
using FreeFn = void (*)(void*);

MallocFn nextMalloc = nullptr;
CallocFn nextCalloc = nullptr;
ReallocFn nextRealloc = nullptr;
FreeFn nextFree = nullptr;

enum : int { kUnresolved, kResolving, kResolved };
std::atomic<int> resolution{kUnresolved};

// dlsym may allocate while it looks the next definitions up; it gets its few blocks from here,
// never freed. Each block is preceded by its size, for realloc.
alignas(std::max_align_t) unsigned char early[64 * 1024];
std::atomic<std::size_t> earlyUsed{0};

void* EarlyBlock(std::size_t n) {
  constexpr std::size_t kAlign = alignof(std::max_align_t);
  const std::size_t need = kAlign + (n + kAlign - 1) / kAlign * kAlign;
  const std::size_t at = earlyUsed.fetch_add(need);
  if (at + need > sizeof early) return nullptr;
  std::memcpy(early + at, &n, sizeof n);
  return early + at + kAlign;
}

bool IsEarly(const void* p) {
  const auto* b = static_cast<const unsigned char*>(p);
  return b >= early && b < early + sizeof early;
}

std::size_t EarlySize(const void* p) {
  std::size_t n = 0;
  std::memcpy(&n, static_cast<const unsigned char*>(p) - alignof(std::max_align_t), sizeof n);
  return n;
}

// False while the next definitions are being looked up (on this thread, inside dlsym, or on
// another one): then the early blocks serve.
bool Resolved() {
  if (resolution.load(std::memory_order_acquire) == kResolved) return true;
  int expected = kUnresolved;
  if (!resolution.compare_exchange_strong(expected, kResolving)) return false;
  nextMalloc = reinterpret_cast<MallocFn>(::dlsym(RTLD_NEXT, "malloc"));
  nextCalloc = reinterpret_cast<CallocFn>(::dlsym(RTLD_NEXT, "calloc"));
  nextRealloc = reinterpret_cast<ReallocFn>(::dlsym(RTLD_NEXT, "realloc"));
  nextFree = reinterpret_cast<FreeFn>(::dlsym(RTLD_NEXT, "free"));
  if (!nextMalloc || !nextCalloc || !nextRealloc || !nextFree) std::abort();
  resolution.store(kResolved, std::memory_order_release);
  return true;
}

std::atomic<bool> counting{false};
std::atomic<std::uint64_t> made{0};
std::atomic<std::uint64_t> failing{0};
// In the program itself, so static: reading it never allocates.
thread_local int uncounted = 0;

bool FailsNow() {
  if (!counting.load(std::memory_order_relaxed) || uncounted > 0) return false;
  return made.fetch_add(1, std::memory_order_relaxed) + 1 ==
         failing.load(std::memory_order_relaxed);
}

void* Allocate(std::size_t n) {
  if (!Resolved()) return EarlyBlock(n);
  if (FailsNow()) {
    errno = ENOMEM;
    return nullptr;
  }
  return nextMalloc(n);
}

void* AllocateAligned(std::size_t n, std::align_val_t alignment) {
  if (FailsNow()) return nullptr;
  void* p = nullptr;
  const std::size_t a = std::max(static_cast<std::size_t>(alignment), sizeof(void*));
  return ::posix_memalign(&p, a, n == 0 ? 1 : n) == 0 ? p : nullptr;
}

}  // namespace

namespace k38::test {

void StartCountingAllocations(std::uint64_t fail) {
  made = 0;
  failing = fail;
  counting = true;
}

std::uint64_t StopCountingAllocations() {
  counting = false;
  return made;
}

UncountedAllocations::UncountedAllocations() { ++uncounted; }
UncountedAllocations::~UncountedAllocations() { --uncounted; }

}  // namespace k38::test

extern "C" {

void* malloc(std::size_t n) { return Allocate(n); }

void* calloc(std::size_t count, std::size_t size) {
  if (size != 0 && count > static_cast<std::size_t>(-1) / size) {
    errno = ENOMEM;
    return nullptr;
  }
  if (!Resolved()) return EarlyBlock(count * size);  // zero: never handed out before
  if (FailsNow()) {
    errno = ENOMEM;
    return nullptr;
  }
  return nextCalloc(count, size);
}

// Never failed nor counted. Our code makes no reallocation (its containers allocate anew), and
// libarchive grows its strings by realloc and ends the process when that fails ("Fatal Internal
// Error in libarchive: No memory"), so failing them would test nothing of ours.
void* realloc(void* p, std::size_t n) {
  if (p != nullptr && IsEarly(p)) {
    void* moved = Resolved() ? nextMalloc(n) : EarlyBlock(n);
    if (moved != nullptr) std::memcpy(moved, p, std::min(n, EarlySize(p)));
    return moved;
  }
  if (!Resolved()) return p == nullptr ? EarlyBlock(n) : nullptr;
  return nextRealloc(p, n);
}

void free(void* p) {
  if (p == nullptr || IsEarly(p)) return;
  if (Resolved()) nextFree(p);
}

// The sanitizers ask it as each thread starts, before the thread runs any of our code, and it
// allocates; a failure there ends the program in the sanitizer, and is no fault of ours.
int pthread_getattr_np(pthread_t thread, pthread_attr_t* attributes) {
  using Next = int (*)(pthread_t, pthread_attr_t*);
  static const auto next = reinterpret_cast<Next>(::dlsym(RTLD_NEXT, "pthread_getattr_np"));
  ++uncounted;
  const int got = next(thread, attributes);
  --uncounted;
  return got;
}

}  // extern "C"

void* operator new(std::size_t n) {
  if (void* p = Allocate(n == 0 ? 1 : n)) return p;
  throw std::bad_alloc();
}
void* operator new[](std::size_t n) { return ::operator new(n); }
void* operator new(std::size_t n, const std::nothrow_t&) noexcept {
  return Allocate(n == 0 ? 1 : n);
}
void* operator new[](std::size_t n, const std::nothrow_t&) noexcept {
  return Allocate(n == 0 ? 1 : n);
}
void* operator new(std::size_t n, std::align_val_t a) {
  if (void* p = AllocateAligned(n, a)) return p;
  throw std::bad_alloc();
}
void* operator new[](std::size_t n, std::align_val_t a) { return ::operator new(n, a); }
void* operator new(std::size_t n, std::align_val_t a, const std::nothrow_t&) noexcept {
  return AllocateAligned(n, a);
}
void* operator new[](std::size_t n, std::align_val_t a, const std::nothrow_t&) noexcept {
  return AllocateAligned(n, a);
}

void operator delete(void* p) noexcept { free(p); }
void operator delete[](void* p) noexcept { free(p); }
void operator delete(void* p, std::size_t) noexcept { free(p); }
void operator delete[](void* p, std::size_t) noexcept { free(p); }
void operator delete(void* p, const std::nothrow_t&) noexcept { free(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { free(p); }
void operator delete(void* p, std::align_val_t) noexcept { free(p); }
void operator delete[](void* p, std::align_val_t) noexcept { free(p); }
void operator delete(void* p, std::size_t, std::align_val_t) noexcept { free(p); }
void operator delete[](void* p, std::size_t, std::align_val_t) noexcept { free(p); }
void operator delete(void* p, std::align_val_t, const std::nothrow_t&) noexcept { free(p); }
void operator delete[](void* p, std::align_val_t, const std::nothrow_t&) noexcept { free(p); }
