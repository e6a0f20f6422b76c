// The root class, autorelease pools, strings, arrays and errors of the
// Objective-C stand-in: manual reference counting as Foundation does it.
// Objects are counted so tests can prove every one is released; an autorelease
// without a pool aborts, where the framework would leak.

#include <objc/runtime.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>

#include "adapters/native_mac/objc_standin/foundation_objects.h"
#include "desktop/attributes/utf8_text.h"
#include "objc_live_objects.h"

namespace {

std::atomic<long> live_objects{0};

// The pools of this thread, innermost last.
thread_local std::vector<NSAutoreleasePool*> pools;

}  // namespace

extern "C" long ombrix_objc_live_objects(void) {
  return live_objects.load();
}

// GCC's Objective-C runtime registers classes at load time into tables it
// keeps for the life of the process, allocated with objc_malloc (objects come
// from objc_calloc, so their leaks are still reported); LeakSanitizer, where
// present, is not to report those tables.
extern "C" const char* __lsan_default_suppressions() {
  return "leak:objc_malloc\n";
}

@implementation NSObject
+ (instancetype)alloc {
  NSObject* object = class_createInstance(self, 0);
  object->_ombrixReferences = 1;
  ++live_objects;
  return object;
}
+ (instancetype)new {
  return [[self alloc] init];
}
- (instancetype)init {
  return self;
}
- (instancetype)retain {
  __atomic_add_fetch(&_ombrixReferences, 1, __ATOMIC_RELAXED);
  return self;
}
- (oneway void)release {
  if (__atomic_sub_fetch(&_ombrixReferences, 1, __ATOMIC_ACQ_REL) == 0) [self dealloc];
}
- (instancetype)autorelease {
  if (pools.empty()) {
    std::fprintf(stderr, "objc stand-in: autorelease with no pool in place\n");
    std::abort();
  }
  static_cast<std::vector<id>*>(pools.back()->_ombrixObjects)->push_back(self);
  return self;
}
- (void)dealloc {
  --live_objects;
  object_dispose(self);
}
@end

@implementation NSAutoreleasePool
- (instancetype)init {
  _ombrixObjects = new std::vector<id>();
  pools.push_back(self);
  return self;
}
- (void)drain {
  auto* objects = static_cast<std::vector<id>*>(_ombrixObjects);
  // Releasing may autorelease more into this pool; take them as they come.
  for (std::size_t i = 0; i < objects->size(); ++i) [(*objects)[i] release];
  pools.pop_back();
  [self release];
}
- (void)dealloc {
  delete static_cast<std::vector<id>*>(_ombrixObjects);
  [super dealloc];
}
@end

@implementation NSString
- (instancetype)initWithBytes:(const void*)bytes
                       length:(NSUInteger)len
                     encoding:(NSStringEncoding)encoding {
  const std::string_view text(static_cast<const char*>(bytes), len);
  if (encoding != NSUTF8StringEncoding || ombrix::desktop::replace_invalid_utf8(text) != text) {
    [self release];
    return nil;
  }
  _ombrixBytes = static_cast<char*>(std::malloc(len + 1));
  std::memcpy(_ombrixBytes, bytes, len);
  _ombrixBytes[len] = '\0';
  _ombrixLength = len;
  return self;
}
- (const char*)UTF8String {
  return _ombrixBytes;
}
- (NSUInteger)lengthOfBytesUsingEncoding:(NSStringEncoding)enc {
  return enc == NSUTF8StringEncoding ? _ombrixLength : 0;
}
- (void)dealloc {
  std::free(_ombrixBytes);
  [super dealloc];
}
@end

@implementation NSArray
- (instancetype)initWithObjects:(const id[])objects count:(NSUInteger)cnt {
  _ombrixObjects = new id[cnt];
  _ombrixCount = cnt;
  for (NSUInteger i = 0; i < cnt; ++i) _ombrixObjects[i] = [objects[i] retain];
  return self;
}
- (instancetype)init {
  return [self initWithObjects:nullptr count:0];
}
- (NSUInteger)count {
  return _ombrixCount;
}
- (id)objectAtIndex:(NSUInteger)index {
  if (index >= _ombrixCount) {
    std::fprintf(stderr, "objc stand-in: index %lu beyond bounds\n", index);
    std::abort();
  }
  return _ombrixObjects[index];
}
- (void)dealloc {
  for (NSUInteger i = 0; i < _ombrixCount; ++i) [_ombrixObjects[i] release];
  delete[] _ombrixObjects;
  [super dealloc];
}
@end

@implementation NSError
- (NSInteger)code {
  return _ombrixCode;
}
- (NSString*)localizedDescription {
  return _ombrixDescription;
}
- (void)dealloc {
  [_ombrixDescription release];
  [super dealloc];
}
@end

namespace ombrix::objc_standin {

NSString* string_with(std::string_view utf8) {
  return [[[NSString alloc] initWithBytes:utf8.data()
                                   length:utf8.size()
                                 encoding:NSUTF8StringEncoding] autorelease];
}

NSString* string_or_nil(const std::optional<std::string>& utf8) {
  return utf8 ? string_with(*utf8) : nil;
}

NSArray* array_with(const std::vector<id>& objects) {
  return [[[NSArray alloc] initWithObjects:objects.data() count:objects.size()] autorelease];
}

NSError* error_with(NSInteger code, std::string_view description) {
  NSError* error = [NSError new];
  error->_ombrixCode = code;
  error->_ombrixDescription = [string_with(description) retain];
  return [error autorelease];
}

id singleton_of(Class cls) {
  static std::mutex mutex;
  // Never destroyed, so the singletons stay reachable to the very end.
  static auto* made = new std::vector<std::pair<Class, id>>();
  const std::lock_guard lock(mutex);
  for (const auto& [made_class, object] : *made) {
    if (made_class == cls) return object;
  }
  id object = [[cls alloc] init];
  --live_objects;  // lives as long as the process
  made->emplace_back(cls, object);
  return object;
}

}  // namespace ombrix::objc_standin
