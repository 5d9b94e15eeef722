#pragma once
// The graphics module's thin cog types: a light in the world, a static or
// path-driven model, and a skinned model. Each is a positional cog holding
// its graphics components, which register themselves with the module when
// the cog is set up. None has named functions.

#include "graphics/BasicGraphicInfo.h"
#include "graphics/Light.h"
#include "graphics/Model.h"
#include "graphics/PathController.h"
#include "graphics/SkinModel.h"
#include "zaxel/Cog.h"

class LightCog : public CogOf<LightCog, PositionalCog> {
 public:
  static void Register(CogClass& type);
  void WriteXML(XMLWriter& writer) override;
  void ReadXML(XMLReader& reader) override;
  void WriteBinary(BinaryStream& stream) override;
  void ReadBinary(BinaryStream& stream) override;
  // The streamed members, in stream order (zaxel/StreamFields.h).
  template <class A>
  void Fields(A& a);
  std::string GetName() const override { return "Light"; }

  Light mLight;
};

class ModelCog : public CogOf<ModelCog, PositionalCog> {
 public:
  static void Register(CogClass& type);
  // The graphic info is written in neither form: it starts from its
  // defaults.
  void WriteXML(XMLWriter& writer) override;
  void ReadXML(XMLReader& reader) override;
  void WriteBinary(BinaryStream& stream) override;
  void ReadBinary(BinaryStream& stream) override;
  // The streamed members, in stream order (zaxel/StreamFields.h).
  template <class A>
  void Fields(A& a);
  std::string GetName() const override { return "Model"; }

  Model mModel;
  BasicGraphicInfo mInfo;
  PathController mPath;
};

class SkinCog : public CogOf<SkinCog, PositionalCog> {
 public:
  static void Register(CogClass& type);
  void WriteXML(XMLWriter& writer) override;
  void ReadXML(XMLReader& reader) override;
  void WriteBinary(BinaryStream& stream) override;
  void ReadBinary(BinaryStream& stream) override;
  // The streamed members, in stream order (zaxel/StreamFields.h).
  template <class A>
  void Fields(A& a);
  std::string GetName() const override { return "Model"; }

  SkinModel mModel;
  BasicGraphicInfo mInfo;
};
