#pragma once
// The mass of a cog. A MassVal of 0 keeps the inverse mass at 0: the body
// is then infinitely heavy, and neither forces nor impulses change its
// velocity.

#include <cstdint>

#include "zaxel/Component.h"

class MassComponent : public Component {
 public:
  static constexpr uint32_t kCompID = 102;

  void WriteXML(XMLWriter& writer) override;
  void ReadXML(XMLReader& reader) override;
  void WriteBinary(BinaryStream& stream) override;
  void ReadBinary(BinaryStream& stream) override;
  // The streamed members, in stream order (zaxel/StreamFields.h).
  template <class A>
  void Fields(A& a);
  // Computes the inverse mass (left as it is for a MassVal of 0).
  void SetOwner(Cog* owner) override;
  const char* GetTypeName() const override { return "Mass Component"; }

  float GetInverseMass() const { return mInverseMass; }

  float MassVal = 1.0f;

 private:
  float mInverseMass = 0.0f;
};

// A body whose cog has no Mass Component moves as one of unit mass.
inline float MassValueOf(const MassComponent* mass) { return mass ? mass->MassVal : 1.0f; }
inline float InverseMassOf(const MassComponent* mass) { return mass ? mass->GetInverseMass() : 1.0f; }
