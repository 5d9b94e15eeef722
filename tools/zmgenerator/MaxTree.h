#pragma once
// A tournament tree over vertex numbers that finds the lowest-numbered vertex
// of largest value among the vertices entered so far, in O(log n) per change.

#include <vector>

class MaxTree {
 public:
  explicit MaxTree(int count) {
    while (mLeaves < count) mLeaves *= 2;
    mNodes.assign(2 * mLeaves, kNone);
    mValues.assign(count, 0.0f);
  }

  // Enters the vertex or changes its value.
  void Set(int index, float value) {
    mValues[index] = value;
    int node = mLeaves + index;
    mNodes[node] = index;
    for (node /= 2; node >= 1; node /= 2) {
      const int left = mNodes[2 * node], right = mNodes[2 * node + 1];
      mNodes[node] = Better(right, left) ? right : left;
    }
  }

  // The lowest-numbered vertex of largest value, or -1 when none was entered.
  int Best() const { return mNodes[1]; }
  float Value(int index) const { return mValues[index]; }

 private:
  static constexpr int kNone = -1;

  // True when a should win over b; on equal values the lower number wins.
  bool Better(int a, int b) const {
    if (a == kNone) return false;
    if (b == kNone) return true;
    return mValues[a] > mValues[b] || (mValues[a] == mValues[b] && a < b);
  }

  int mLeaves = 1;
  std::vector<int> mNodes;
  std::vector<float> mValues;
};
