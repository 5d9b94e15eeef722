#pragma once
// Parameter blocks of named functions: values packed one after the other
// into a 256-byte buffer from the parameter pool, with no padding and no type
// tags. A 4-byte number takes 4 bytes, a bool 1, a text a 20-byte field
// (at most 19 characters and a NUL), a fixed record its own size.
//
// Pointers and containers may be packed for local calls only (a container
// travels as a pointer to it and the receiver copies it); a block that may
// cross the network holds values only.

#include <cstdint>
#include <cstring>
#include <string>
#include <tuple>
#include <type_traits>

class ParamPool {
 public:
  static constexpr uint32_t kBlockSize = 256;

  // Adds n buffers to the free list.
  static void Reserve(uint32_t count);
  // A buffer from the free list; the pool grows when the list is empty. A
  // size above the block size is a fatal assertion.
  static uint8_t* Alloc(uint32_t size);
  static void Release(uint8_t* buffer);
  // Deletes every buffer on the free list.
  static void FreeAll();
  static uint32_t FreeCount();
};

constexpr uint32_t kParamStringSize = 20;

// Copies at most 19 characters and NUL-pads to exactly 20 bytes; the write
// position ends 20 bytes further on.
void WriteParamString(uint8_t*& position, const std::string& text);
// Reads a 20-byte text field, never looking past it: at most 19 characters.
std::string ReadParamString(const uint8_t* field);

namespace param_detail {

template <class T>
using Plain = std::remove_cv_t<std::remove_reference_t<T>>;

template <class T>
constexpr bool kIsText = std::is_same_v<Plain<T>, std::string> ||
                         std::is_same_v<std::decay_t<T>, const char*> ||
                         std::is_same_v<std::decay_t<T>, char*>;

// Packed as their bytes: numbers, enums, pointers and fixed records.
template <class T>
constexpr bool kIsBytes = !kIsText<T> && std::is_trivially_copyable_v<Plain<T>> &&
                          !std::is_array_v<Plain<T>>;

// Containers and other objects travel as a pointer (local calls only).
template <class T>
constexpr bool kIsByReference = !kIsText<T> && !kIsBytes<T>;

template <class T>
constexpr uint32_t PackedSize() {
  if constexpr (kIsText<T>) {
    return kParamStringSize;
  } else if constexpr (kIsBytes<T>) {
    return sizeof(Plain<T>);
  } else {
    return sizeof(void*);
  }
}

template <class T>
void PackOne(uint8_t*& position, const T& value) {
  if constexpr (kIsText<T>) {
    if constexpr (std::is_same_v<Plain<T>, std::string>) {
      WriteParamString(position, value);
    } else {
      WriteParamString(position, value ? std::string(value) : std::string());
    }
  } else if constexpr (kIsBytes<T>) {
    std::memcpy(position, &value, sizeof(T));
    position += sizeof(T);
  } else {
    const void* address = &value;
    std::memcpy(position, &address, sizeof(address));
    position += sizeof(address);
  }
}

template <class T>
void UnpackOne(const uint8_t*& position, T& out) {
  if constexpr (std::is_same_v<T, std::string>) {
    out = ReadParamString(position);
    position += kParamStringSize;
  } else if constexpr (std::is_same_v<T, bool>) {
    // Any byte reads as a valid bool (a block from the network may hold any).
    out = *position != 0;
    position += 1;
  } else if constexpr (kIsBytes<T>) {
    std::memcpy(&out, position, sizeof(T));
    position += sizeof(T);
  } else {
    const void* address = nullptr;
    std::memcpy(&address, position, sizeof(address));
    position += sizeof(address);
    out = *static_cast<const T*>(address);
  }
}

}  // namespace param_detail

class Param {
 public:
  Param() = default;

  template <class... T>
    requires(sizeof...(T) > 0)
  explicit Param(const T&... values) {
    constexpr uint32_t size = (param_detail::PackedSize<T>() + ...);
    data = ParamPool::Alloc(size);
    uint8_t* position = data;
    (param_detail::PackOne(position, values), ...);
    NumParams = sizeof...(T);
    DataSize = size;
  }

  Param(Param&& other) noexcept;
  Param(const Param&) = delete;
  Param& operator=(const Param&) = delete;
  Param& operator=(Param&&) = delete;
  ~Param();

  // A block rebuilt from received bytes: it holds exactly those bytes and is
  // marked as coming from the network, so a block that does not fit its
  // handler is dropped with a console line instead of ending the program.
  // Returns an empty block when the size does not fit a buffer.
  static Param FromNetwork(const void* bytes, uint32_t numParams, uint32_t dataSize);
  // The argument of a typed console line: one text field, and a handler
  // that takes something else drops it with a console line, as for blocks
  // from the network.
  static Param FromConsole(const std::string& argument);

  // Checks the counts against the expected values and copies them out. A
  // mismatch is the fatal parameter assertion, or for network blocks a
  // console line and false.
  template <class... T>
  bool Unpack(T&... out) const {
    constexpr uint32_t readSize = (0 + ... + param_detail::PackedSize<T>());
    if (readSize != DataSize || NumParams != sizeof...(T)) {
      ReportMismatch(sizeof...(T));
      return false;
    }
    const uint8_t* position = data;
    (param_detail::UnpackOne(position, out), ...);
    return true;
  }

  bool IsFromNetwork() const { return mSource == Source::kNetwork; }
  bool IsFromConsole() const { return mSource == Source::kConsole; }

  uint8_t* data = nullptr;
  uint32_t NumParams = 0;
  uint32_t DataSize = 0;

 private:
  enum class Source : uint8_t { kLocal, kNetwork, kConsole };

  void ReportMismatch(uint32_t expectedCount) const;
  Source mSource = Source::kLocal;
};
