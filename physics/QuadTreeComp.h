#pragma once
// A cog's entry in the quad tree: inserted when its cog is set up, removed
// when it is destroyed. Positions are read from the owner at every placement
// and query. The radius is set by the game logic (QuadTree::Update).

#include <cstdint>

#include "zaxel/Component.h"

class Collider;
class PositionalCog;
struct QuadTreeNode;

class QuadTreeComp : public Component {
 public:
  static constexpr uint32_t kCompID = 201;

  QuadTreeComp() = default;
  explicit QuadTreeComp(float radius) : mRadius(radius) {}
  ~QuadTreeComp() override;
  QuadTreeComp(const QuadTreeComp&) = delete;
  QuadTreeComp& operator=(const QuadTreeComp&) = delete;

  void WriteXML(XMLWriter& writer) override;
  void ReadXML(XMLReader& reader) override;
  void WriteBinary(BinaryStream& stream) override;
  void ReadBinary(BinaryStream& stream) override;
  // The streamed members, in stream order (zaxel/StreamFields.h).
  template <class A>
  void Fields(A& a);
  // Takes the owner's collider and inserts itself into the tree.
  void SetOwner(Cog* owner) override;
  const char* GetTypeName() const override { return "QuadTreeComp"; }

  Collider* GetCollider() const { return mCollider; }
  PositionalCog* GetBody() const { return mBody; }
  float GetRadius() const { return mRadius; }
  bool IsPlaced() const { return mPlaced; }
  int32_t GetLevel() const { return mLevel; }
  int32_t GetColumn() const { return mColumn; }
  int32_t GetRow() const { return mRow; }
  bool IsInTree() const { return mEntryIndex >= 0; }

 private:
  friend class QuadTreeImp;
  friend class QuadTree;

  Collider* mCollider = nullptr;
  PositionalCog* mBody = nullptr;
  int32_t mLevel = -1;
  int32_t mColumn = 0;
  int32_t mRow = 0;
  bool mPlaced = false;
  QuadTreeNode* mNode = nullptr;
  int32_t mNodeIndex = -1;
  int32_t mEntryIndex = -1;
  float mRadius = 1.0f;
};
