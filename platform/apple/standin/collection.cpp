// Arrays, dictionaries and data. Dictionaries keep their keys in insertion
// order; lookups compare keys with the key callbacks' equality (CFEqual for
// the CFType callbacks, identity without one).

#include <cstring>

#include "cf_types.h"

namespace ombrix::apple::standin {
namespace {

const void* retain_type(CFAllocatorRef, const void* value) {
  return CFRetain(value);
}
void release_type(CFAllocatorRef, const void* value) {
  CFRelease(value);
}
Boolean equal_type(const void* a, const void* b) {
  return CFEqual(a, b);
}
CFHashCode hash_type(const void* value) {
  return CFGetTypeID(value);
}

void finalize_array(const OmbrixCFObject* object) {
  const auto* array = reinterpret_cast<const __CFArray*>(object);
  if (array->callbacks.release) {
    for (const void* value : array->values) array->callbacks.release(nullptr, value);
  }
  delete array;
}

void finalize_dictionary(const OmbrixCFObject* object) {
  const auto* dictionary = reinterpret_cast<const __CFDictionary*>(object);
  for (std::size_t i = 0; i < dictionary->keys.size(); ++i) {
    if (dictionary->key_callbacks.release) {
      dictionary->key_callbacks.release(nullptr, dictionary->keys[i]);
    }
    if (dictionary->value_callbacks.release) {
      dictionary->value_callbacks.release(nullptr, dictionary->values[i]);
    }
  }
  delete dictionary;
}

void finalize_data(const OmbrixCFObject* object) {
  delete reinterpret_cast<const __CFData*>(object);
}

std::atomic<bool (*)()> mutable_data_refusal{nullptr};

bool same_key(const __CFDictionary* dictionary, const void* a, const void* b) {
  if (a == b) return true;
  return dictionary->key_callbacks.equal && dictionary->key_callbacks.equal(a, b);
}

}  // namespace

void set_mutable_data_refusal(bool (*refuse)()) {
  mutable_data_refusal.store(refuse, std::memory_order_release);
}

}  // namespace ombrix::apple::standin

using namespace ombrix::apple::standin;

extern "C" {

const CFArrayCallBacks kCFTypeArrayCallBacks{0, retain_type, release_type, nullptr, equal_type};
const CFDictionaryKeyCallBacks kCFTypeDictionaryKeyCallBacks{0,       retain_type, release_type,
                                                             nullptr, equal_type,  hash_type};
const CFDictionaryValueCallBacks kCFTypeDictionaryValueCallBacks{0, retain_type, release_type,
                                                                 nullptr, equal_type};

CFTypeID CFArrayGetTypeID(void) {
  return kArrayTypeId;
}

CFArrayRef CFArrayCreate(CFAllocatorRef, const void** values, CFIndex numValues,
                         const CFArrayCallBacks* callBacks) {
  if (numValues < 0 || (values == nullptr && numValues != 0)) return nullptr;
  auto* array = new __CFArray{new_object_header(kArrayTypeId, finalize_array),
                              callBacks ? *callBacks : CFArrayCallBacks{},
                              std::vector<const void*>(values, values + numValues)};
  if (array->callbacks.retain) {
    for (const void*& value : array->values) value = array->callbacks.retain(nullptr, value);
  }
  return array;
}

CFIndex CFArrayGetCount(CFArrayRef theArray) {
  return static_cast<CFIndex>(theArray->values.size());
}

const void* CFArrayGetValueAtIndex(CFArrayRef theArray, CFIndex idx) {
  if (idx < 0 || idx >= CFArrayGetCount(theArray)) std::abort();
  return theArray->values[static_cast<std::size_t>(idx)];
}

CFTypeID CFDictionaryGetTypeID(void) {
  return kDictionaryTypeId;
}

CFDictionaryRef CFDictionaryCreate(CFAllocatorRef, const void** keys, const void** values,
                                   CFIndex numValues, const CFDictionaryKeyCallBacks* keyCallBacks,
                                   const CFDictionaryValueCallBacks* valueCallBacks) {
  if (numValues < 0 || ((keys == nullptr || values == nullptr) && numValues != 0)) return nullptr;
  auto* dictionary =
      new __CFDictionary{new_object_header(kDictionaryTypeId, finalize_dictionary),
                         keyCallBacks ? *keyCallBacks : CFDictionaryKeyCallBacks{},
                         valueCallBacks ? *valueCallBacks : CFDictionaryValueCallBacks{},
                         {},
                         {}};
  for (CFIndex i = 0; i < numValues; ++i) {
    const void* key = keys[i];
    const void* value = values[i];
    if (dictionary->key_callbacks.retain) key = dictionary->key_callbacks.retain(nullptr, key);
    if (dictionary->value_callbacks.retain) {
      value = dictionary->value_callbacks.retain(nullptr, value);
    }
    // A repeated key keeps its first place and takes the later value.
    std::size_t k = 0;
    while (k < dictionary->keys.size() && !same_key(dictionary, dictionary->keys[k], key)) ++k;
    if (k == dictionary->keys.size()) {
      dictionary->keys.push_back(key);
      dictionary->values.push_back(value);
      continue;
    }
    if (dictionary->key_callbacks.release) dictionary->key_callbacks.release(nullptr, key);
    if (dictionary->value_callbacks.release) {
      dictionary->value_callbacks.release(nullptr, dictionary->values[k]);
    }
    dictionary->values[k] = value;
  }
  return dictionary;
}

CFIndex CFDictionaryGetCount(CFDictionaryRef theDict) {
  return static_cast<CFIndex>(theDict->keys.size());
}

const void* CFDictionaryGetValue(CFDictionaryRef theDict, const void* key) {
  for (std::size_t k = 0; k < theDict->keys.size(); ++k) {
    if (same_key(theDict, theDict->keys[k], key)) return theDict->values[k];
  }
  return nullptr;
}

void CFDictionaryGetKeysAndValues(CFDictionaryRef theDict, const void** keys, const void** values) {
  for (std::size_t k = 0; k < theDict->keys.size(); ++k) {
    if (keys) keys[k] = theDict->keys[k];
    if (values) values[k] = theDict->values[k];
  }
}

CFTypeID CFDataGetTypeID(void) {
  return kDataTypeId;
}

CFDataRef CFDataCreate(CFAllocatorRef, const UInt8* bytes, CFIndex length) {
  if (length < 0 || (bytes == nullptr && length != 0)) return nullptr;
  return new __CFData{new_object_header(kDataTypeId, finalize_data),
                      std::vector<UInt8>(bytes, bytes + length)};
}

CFMutableDataRef CFDataCreateMutable(CFAllocatorRef, CFIndex capacity) {
  if (capacity < 0) return nullptr;
  if (auto* refuse = mutable_data_refusal.load(std::memory_order_acquire); refuse && refuse()) {
    return nullptr;
  }
  return new __CFData{new_object_header(kDataTypeId, finalize_data), {}};
}

void CFDataAppendBytes(CFMutableDataRef theData, const UInt8* bytes, CFIndex length) {
  if (length <= 0) return;
  theData->bytes.insert(theData->bytes.end(), bytes, bytes + length);
}

CFIndex CFDataGetLength(CFDataRef theData) {
  return static_cast<CFIndex>(theData->bytes.size());
}

const UInt8* CFDataGetBytePtr(CFDataRef theData) {
  return theData->bytes.data();
}
}
