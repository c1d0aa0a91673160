/*
 * Manages the block behind a SecretBuffer: growth, move assignment and destruction go through
 * wipe_and_release(), so a block is zeroed before it is freed.
 */
#include "core/update/install/secret_buffer.h"

#include <string.h>

#include <algorithm>
#include <utility>

namespace larkpost::update::install {

SecretBuffer::SecretBuffer(SecretBuffer&& other) noexcept
    : data_(std::move(other.data_)),
      size_(std::exchange(other.size_, 0)),
      capacity_(std::exchange(other.capacity_, 0)) {}

SecretBuffer& SecretBuffer::operator=(SecretBuffer&& other) noexcept {
  if (this != &other) {
    wipe_and_release();
    data_ = std::move(other.data_);
    size_ = std::exchange(other.size_, 0);
    capacity_ = std::exchange(other.capacity_, 0);
  }
  return *this;
}

SecretBuffer::~SecretBuffer() {
  wipe_and_release();
}

// `bytes` must not point into this buffer, since growth frees the old block before they are
// copied.
void SecretBuffer::append(std::string_view bytes) {
  if (size_ + bytes.size() > capacity_) {
    // One more byte in a full block of 64 gives 128, which keeps repeated small appends cheap; 300
    // bytes into an empty buffer give 300.
    const std::size_t capacity = std::max({std::size_t{64}, capacity_ * 2, size_ + bytes.size()});
    auto grown = std::make_unique_for_overwrite<char[]>(capacity);
    std::copy_n(data_.get(), size_, grown.get());
    const std::size_t size = size_;
    wipe_and_release();
    data_ = std::move(grown);
    size_ = size;
    capacity_ = capacity;
  }
  std::copy(bytes.begin(), bytes.end(), data_.get() + size_);
  size_ += bytes.size();
}

void SecretBuffer::wipe_and_release() {
  if (data_) {
    // explicit_bzero() is not optimized away, as a memset() just before a release could be. The
    // whole capacity is cleared, not just the used part.
    explicit_bzero(data_.get(), capacity_);
  }
  data_.reset();
  size_ = 0;
  capacity_ = 0;
}

}  // namespace larkpost::update::install
