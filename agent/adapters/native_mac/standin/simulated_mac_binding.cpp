#include "adapters/native_mac/standin/simulated_mac_binding.h"

#include <atomic>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <vector>

#include "adapters/native_mac/standin/standin_objects.h"

namespace ombrix::standin {
namespace {

sim::SimulatedMac* mac = nullptr;
sim::SimulatedScreenCapture* capture = nullptr;

desktop::ElementHandle element_from_cf(AXUIElementRef element) {
  return element->element;
}

AXUIElementRef element_to_cf(const desktop::ElementHandle& element) {
  if (!element) return nullptr;
  return make_object<__AXUIElement>(apple::standin::kAxElementTypeId, element, true);
}

template <typename T>
bool holds(std::int64_t value) {
  return value >= std::numeric_limits<T>::min() && value <= std::numeric_limits<T>::max();
}

CFNumberType number_type(const desktop::Number& number) {
  static std::atomic<unsigned> turn{0};
  std::vector<CFNumberType> types;
  if (number.is_integer()) {
    const std::int64_t value = *number.to_int64();
    if (holds<SInt8>(value)) types.push_back(kCFNumberSInt8Type);
    if (holds<char>(value)) types.push_back(kCFNumberCharType);
    if (holds<SInt16>(value)) types.insert(types.end(), {kCFNumberSInt16Type, kCFNumberShortType});
    if (holds<SInt32>(value)) types.insert(types.end(), {kCFNumberSInt32Type, kCFNumberIntType});
    types.insert(types.end(), {kCFNumberSInt64Type, kCFNumberLongType, kCFNumberLongLongType,
                               kCFNumberCFIndexType, kCFNumberNSIntegerType});
  } else {
    const double value = number.to_double();
    if (static_cast<double>(static_cast<float>(value)) == value || std::isnan(value)) {
      types.insert(types.end(), {kCFNumberFloat32Type, kCFNumberFloatType});
    }
    types.insert(types.end(), {kCFNumberFloat64Type, kCFNumberDoubleType, kCFNumberCGFloatType});
  }
  return types[turn.fetch_add(1, std::memory_order_relaxed) % types.size()];
}

bool same_element(CFTypeRef a, CFTypeRef b) {
  return static_cast<AXUIElementRef>(a)->element == static_cast<AXUIElementRef>(b)->element;
}

bool jpeg_buffer_refused() {
  return capture != nullptr && mac->scene().capture.jpeg_failure == desktop::JpegFailure::kNoBuffer;
}

}  // namespace

void bind(sim::SimulatedMac& simulated, sim::SimulatedScreenCapture& simulated_capture) {
  mac = &simulated;
  capture = &simulated_capture;
  apple::standin::register_equality(apple::standin::kAxElementTypeId, same_element);
  apple::standin::set_mutable_data_refusal(jpeg_buffer_refused);
  mac->on_notification(deliver_notification);
}

void unbind() {
  if (mac != nullptr) mac->on_notification(nullptr);
  apple::standin::set_mutable_data_refusal(nullptr);
  mac = nullptr;
  capture = nullptr;
}

sim::SimulatedMac& bound_mac() {
  // Calling a platform function with no platform behind it is a fault of the program.
  if (mac == nullptr) std::abort();
  return *mac;
}

sim::SimulatedScreenCapture& bound_capture() {
  if (capture == nullptr) std::abort();
  return *capture;
}

const mac::CfConversion& standin_conversion() {
  static const mac::CfConversion conversion{element_from_cf, element_to_cf, number_type};
  return conversion;
}

CGImageRef image_from_handle(const desktop::ImageHandle& image) {
  return make_object<CGImage>(apple::standin::kImageTypeId, image);
}

}  // namespace ombrix::standin
