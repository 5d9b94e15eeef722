/*
 * Recycles fixed-size buffers through a process-wide free list and builds, moves and checks the
 * parameter blocks that hold them. A block takes a buffer when it is packed or rebuilt from
 * received bytes, and its destructor hands the buffer back to the list. The list, its head and its
 * count are only touched under the list's lock. A block also remembers where it came from, which
 * decides how a mismatch with the receiver is answered.
 */
#include "zaxel/Param.h"

#include <mutex>
#include <vector>

#include "zaxel/Assert.h"
#include "zaxel/Console.h"

namespace {

// The free list links buffers through their first word.
struct FreeList {
  std::mutex lock;
  uint8_t* head = nullptr;
  uint32_t count = 0;
};

FreeList& Pool() {
  // Built on first use, so blocks created during static initialisation find a working list.
  static FreeList pool;
  return pool;
}

// The link overwrites the buffer's first bytes, so it is meaningful only while the buffer is on
// the list.
uint8_t*& NextOf(uint8_t* buffer) { return *reinterpret_cast<uint8_t**>(buffer); }

// The caller must hold pool.lock, since head and count change together here.
void Push(FreeList& pool, uint8_t* buffer) {
  NextOf(buffer) = pool.head;
  pool.head = buffer;
  ++pool.count;
}

}  // namespace

void ParamPool::Reserve(uint32_t count) {
  FreeList& pool = Pool();
  std::lock_guard<std::mutex> guard(pool.lock);
  for (uint32_t i = 0; i < count; ++i) Push(pool, new uint8_t[kBlockSize]);
}

uint8_t* ParamPool::Alloc(uint32_t size) {
  if (size > kBlockSize) {
    Assert("size <= ParamPool::kBlockSize", "Param", 60,
           "Parameter block of " + std::to_string(size) + " bytes does not fit a pool buffer");
  }
  FreeList& pool = Pool();
  std::lock_guard<std::mutex> guard(pool.lock);
  if (!pool.head) return new uint8_t[kBlockSize];  // the pool grows
  uint8_t* buffer = pool.head;
  pool.head = NextOf(buffer);
  --pool.count;
  return buffer;
}

void ParamPool::Release(uint8_t* buffer) {
  if (!buffer) return;
  FreeList& pool = Pool();
  std::lock_guard<std::mutex> guard(pool.lock);
  Push(pool, buffer);
}

void ParamPool::FreeAll() {
  FreeList& pool = Pool();
  std::lock_guard<std::mutex> guard(pool.lock);
  while (pool.head) {
    // The link lives inside the buffer, so it is read before the buffer is deleted.
    uint8_t* next = NextOf(pool.head);
    delete[] pool.head;
    pool.head = next;
  }
  pool.count = 0;
}

uint32_t ParamPool::FreeCount() {
  FreeList& pool = Pool();
  std::lock_guard<std::mutex> guard(pool.lock);
  return pool.count;
}

void WriteParamString(uint8_t*& position, const std::string& text) {
  // One byte is always left for the terminator: 25 characters are cut to 19 plus one zero, and 5
  // characters are followed by 15 zeros.
  size_t length = text.size() < kParamStringSize - 1 ? text.size() : kParamStringSize - 1;
  std::memcpy(position, text.data(), length);
  std::memset(position + length, 0, kParamStringSize - length);
  position += kParamStringSize;
}

std::string ReadParamString(const uint8_t* field) {
  const char* text = reinterpret_cast<const char*>(field);
  // The last byte is the terminator even when a field from the network has none.
  return std::string(text, strnlen(text, kParamStringSize - 1));
}

// Emptying the other block leaves one owner for the buffer; its destructor then releases null,
// which the pool ignores.
Param::Param(Param&& other) noexcept
    : data(other.data), NumParams(other.NumParams), DataSize(other.DataSize), mSource(other.mSource) {
  other.data = nullptr;
  other.NumParams = 0;
  other.DataSize = 0;
}

Param::~Param() { ParamPool::Release(data); }

Param Param::FromNetwork(const void* bytes, uint32_t numParams, uint32_t dataSize) {
  Param block;
  block.mSource = Source::kNetwork;
  // Tested before Alloc, because Alloc answers an oversized request with an assertion.
  if (dataSize > ParamPool::kBlockSize) return block;
  block.data = ParamPool::Alloc(ParamPool::kBlockSize);
  if (dataSize > 0) std::memcpy(block.data, bytes, dataSize);
  block.NumParams = numParams;
  block.DataSize = dataSize;
  return block;
}

Param Param::FromConsole(const std::string& argument) {
  Param block(argument);
  // The packing constructor leaves the source as local, so it is marked afterwards.
  block.mSource = Source::kConsole;
  return block;
}

void Param::ReportMismatch(uint32_t expectedCount) const {
  if (mSource != Source::kLocal) {
    GetConsole().AddLine(std::string(mSource == Source::kNetwork ? "Network" : "Console") +
                         " call dropped: parameter block does not match (" + std::to_string(NumParams) +
                         " values, " + std::to_string(DataSize) + " bytes)");
    return;
  }
  // The reported line number is picked by the expected count: 3 values give 142, and 5 or more
  // give 160.
  static const int kLines[] = {122, 122, 131, 142, 153};
  int line = expectedCount < 5 ? kLines[expectedCount] : 160;
  std::string expression =
      "ReadSize == DataSize && NumParams == " + std::to_string(expectedCount);
  Assert(expression.c_str(), "Param", line, "Simulated Virtual Function Parameter Mismatch");
}
