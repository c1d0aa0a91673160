#pragma once

#include <cstddef>
#include <memory>
#include <string_view>

namespace larkpost::update::install {

// A growable byte buffer for a password. Every block it lets go of (on growth, on destruction,
// after a move) is wiped first, so no copy of the secret is left in freed memory.
class SecretBuffer {
 public:
  SecretBuffer() = default;
  SecretBuffer(SecretBuffer&& other) noexcept;
  SecretBuffer& operator=(SecretBuffer&& other) noexcept;
  SecretBuffer(const SecretBuffer&) = delete;
  SecretBuffer& operator=(const SecretBuffer&) = delete;
  ~SecretBuffer();

  void append(std::string_view bytes);
  [[nodiscard]] std::string_view view() const { return {data_.get(), size_}; }

 private:
  void wipe_and_release();

  std::unique_ptr<char[]> data_;
  std::size_t size_ = 0;
  std::size_t capacity_ = 0;
};

}  // namespace larkpost::update::install
