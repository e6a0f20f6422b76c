// Interposes the allocator and mutex locking for the whole process, counting calls while armed.
// Built only without sanitizers, which bring their own allocator.
#include "realtime_interposer.h"

#include <dlfcn.h>
#include <pthread.h>

#include <atomic>
#include <cstddef>

extern "C" {
void* __libc_malloc(std::size_t size);
void* __libc_calloc(std::size_t count, std::size_t size);
void* __libc_realloc(void* pointer, std::size_t size);
void* __libc_memalign(std::size_t alignment, std::size_t size);
void __libc_free(void* pointer);
}

namespace ombrix::microphone::testing {
namespace {

std::atomic<bool> armed{false};
std::atomic<UInt64> allocations{0};
std::atomic<UInt64> locks{0};

void count(std::atomic<UInt64>& counter) {
  if (armed.load(std::memory_order_relaxed)) counter.fetch_add(1, std::memory_order_relaxed);
}

using MutexLock = int (*)(pthread_mutex_t*);
const MutexLock real_mutex_lock =
    reinterpret_cast<MutexLock>(dlsym(RTLD_NEXT, "pthread_mutex_lock"));
const MutexLock real_mutex_trylock =
    reinterpret_cast<MutexLock>(dlsym(RTLD_NEXT, "pthread_mutex_trylock"));

}  // namespace

void arm_realtime_counters() {
  allocations.store(0);
  locks.store(0);
  armed.store(true);
}

RealtimeCounts disarm_realtime_counters() {
  armed.store(false);
  return {allocations.load(), locks.load()};
}

}  // namespace ombrix::microphone::testing

using ombrix::microphone::testing::allocations;
using ombrix::microphone::testing::count;
using ombrix::microphone::testing::locks;

extern "C" {

void* malloc(std::size_t size) {
  count(allocations);
  return __libc_malloc(size);
}

void* calloc(std::size_t count_, std::size_t size) {
  count(allocations);
  return __libc_calloc(count_, size);
}

void* realloc(void* pointer, std::size_t size) {
  count(allocations);
  return __libc_realloc(pointer, size);
}

void* aligned_alloc(std::size_t alignment, std::size_t size) {
  count(allocations);
  return __libc_memalign(alignment, size);
}

int posix_memalign(void** out, std::size_t alignment, std::size_t size) {
  count(allocations);
  void* pointer = __libc_memalign(alignment, size);
  if (pointer == nullptr) return 12;  // ENOMEM
  *out = pointer;
  return 0;
}

void free(void* pointer) {
  count(allocations);
  __libc_free(pointer);
}

int pthread_mutex_lock(pthread_mutex_t* mutex) {
  count(locks);
  return ombrix::microphone::testing::real_mutex_lock(mutex);
}

int pthread_mutex_trylock(pthread_mutex_t* mutex) {
  count(locks);
  return ombrix::microphone::testing::real_mutex_trylock(mutex);
}
}
