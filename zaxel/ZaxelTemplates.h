#pragma once
// Removal from vectors of pointers without keeping the order.

#include <algorithm>
#include <vector>

// The element at the position is replaced by the last one, which is then
// removed.
template <class T>
void RemoveAtIterator(std::vector<T>& list, typename std::vector<T>::iterator position) {
  if (list.empty()) return;
  if (position + 1 != list.end()) *position = list.back();
  list.pop_back();
}

// Removes the first element equal to the value; nothing when it is absent.
template <class T>
void RemoveElement(std::vector<T>& list, const T& value) {
  auto found = std::find(list.begin(), list.end(), value);
  if (found != list.end()) RemoveAtIterator(list, found);
}

// Removes every element equal to the value (for lists a component may have
// joined more than once).
template <class T>
void RemoveAll(std::vector<T>& list, const T& value) {
  list.erase(std::remove(list.begin(), list.end(), value), list.end());
}
