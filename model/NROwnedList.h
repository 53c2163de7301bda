#pragma once
// An ordered list that owns its elements. Callers walk it and see plain pointers that they
// do not own; elements handed to Add belong to the list and are deleted with it.

#include <cstddef>
#include <iterator>
#include <memory>
#include <utility>
#include <vector>

template <typename T>
class CNROwnedList {
 public:
  class const_iterator {
   public:
    using iterator_category = std::random_access_iterator_tag;
    using value_type = T*;
    using difference_type = std::ptrdiff_t;
    using pointer = T* const*;
    using reference = T*;

    const_iterator() = default;
    explicit const_iterator(typename std::vector<std::unique_ptr<T>>::const_iterator it) : it_(it) {}
    T* operator*() const { return it_->get(); }
    const_iterator& operator++() { ++it_; return *this; }
    const_iterator operator++(int) { auto old = *this; ++it_; return old; }
    const_iterator& operator--() { --it_; return *this; }
    difference_type operator-(const const_iterator& other) const { return it_ - other.it_; }
    bool operator==(const const_iterator& other) const = default;

   private:
    typename std::vector<std::unique_ptr<T>>::const_iterator it_;
  };

  CNROwnedList() { items_.reserve(10); }
  CNROwnedList(const CNROwnedList&) = delete;
  CNROwnedList& operator=(const CNROwnedList&) = delete;
  CNROwnedList(CNROwnedList&&) noexcept = default;
  CNROwnedList& operator=(CNROwnedList&&) noexcept = default;
  ~CNROwnedList() = default;

  std::size_t size() const { return items_.size(); }
  bool empty() const { return items_.empty(); }
  int GetSize() const { return static_cast<int>(items_.size()); }
  T* operator[](std::size_t i) const { return items_[i].get(); }
  // Null for a position outside the list.
  T* GetAt(int i) const { return i >= 0 && i < GetSize() ? items_[static_cast<std::size_t>(i)].get() : nullptr; }

  void Add(std::unique_ptr<T> item) { items_.push_back(std::move(item)); }
  void Add(T* item) { items_.emplace_back(item); }  // takes ownership
  void InsertAt(std::size_t i, std::unique_ptr<T> item) {
    items_.insert(items_.begin() + static_cast<std::ptrdiff_t>(i), std::move(item));
  }
  void RemoveAt(std::size_t i) { items_.erase(items_.begin() + static_cast<std::ptrdiff_t>(i)); }
  // Takes the element out of the list; the caller owns it from then on.
  std::unique_ptr<T> Detach(std::size_t i) {
    std::unique_ptr<T> item = std::move(items_[i]);
    items_.erase(items_.begin() + static_cast<std::ptrdiff_t>(i));
    return item;
  }
  void Swap(std::size_t a, std::size_t b) { std::swap(items_[a], items_[b]); }
  void RemoveAll() { items_.clear(); }

  const_iterator begin() const { return const_iterator(items_.cbegin()); }
  const_iterator end() const { return const_iterator(items_.cend()); }

 private:
  std::vector<std::unique_ptr<T>> items_;
};
