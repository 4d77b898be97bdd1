#pragma once

#include <QExplicitlySharedDataPointer>
#include <QSharedData>

#include <utility>

namespace network {

// A value held once for all the copies that have it, as a QString holds its characters: copying
// costs a reference, and a change goes to a copy of its own (Edit), never to the others. What was
// never given a value shares one default. Two are equal when their values are, so that a value
// read again equals the one kept before it. Copies may live on different threads; one copy is
// changed by one thread at a time.
template <typename T>
class SharedValue {
 public:
  SharedValue() : d_(Default()) {}
  explicit SharedValue(T value) : d_(new Node(std::move(value))) {}

  const T& operator*() const { return d_->value; }
  const T* operator->() const { return &d_->value; }
  // The value to change, this copy's own from now on.
  T& Edit() {
    d_.detach();
    return d_->value;
  }
  // Whether both copies hold the very same value, not only an equal one.
  bool SameAs(const SharedValue& other) const { return d_ == other.d_; }

  bool operator==(const SharedValue& other) const { return SameAs(other) || d_->value == other.d_->value; }

 private:
  struct Node : QSharedData {
    explicit Node(T given) : value(std::move(given)) {}
    T value;
  };
  static const QExplicitlySharedDataPointer<Node>& Default() {
    static const QExplicitlySharedDataPointer<Node> value(new Node(T{}));
    return value;
  }

  QExplicitlySharedDataPointer<Node> d_;
};

}  // namespace network
