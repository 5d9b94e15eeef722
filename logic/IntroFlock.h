#pragma once
// The intro flock: the title sequence's flock of boids, which swarms and
// then forms the Ferolan logo and the Oktavel logo as shapes in space. The
// game controller's intro drives it (all its boids are in group 0).

#include <cstdint>
#include <string>

#include "ai/Attachable.h"
#include "ai/FlockController.h"
#include "graphics/BasicGraphicInfo.h"
#include "graphics/BoidRender.h"
#include "graphics/ParticleSystem.h"
#include "physics/DeadBoidComp.h"
#include "zaxel/Cog.h"

class IntroFlock : public CogOf<IntroFlock, PositionalCog> {
 public:
  static constexpr const char* kLogoMesh = "DmMeshes/FerolanLogo.ZM";
  static constexpr const char* kTeamLogoMesh = "DmMeshes/Oktavel.ZM";
  // The formation target takes this many boids.
  static constexpr int32_t kFormationBoids = 900;

  IntroFlock() = default;
  IntroFlock(const IntroFlock&) = delete;
  IntroFlock& operator=(const IntroFlock&) = delete;

  static void Register(CogClass& type);
  std::string GetName() const override { return "Intro Flock"; }
  void WriteXML(XMLWriter& writer) override;
  void ReadXML(XMLReader& reader) override;
  void WriteBinary(BinaryStream& stream) override;
  void ReadBinary(BinaryStream& stream) override;
  // The attachable and the graphic information are not stored.
  template <class A>
  void Fields(A& a) {
    a("mFlock", mFlock);
    a("boidRender", boidRender);
    a("particles", particles);
    a("deadBoids", deadBoids);
  }
  // The flock swarms, with the intro flock itself as its formation target.
  void Init(uint32_t value) override;

  // Kills boids down to n, or adds boids up to n.
  void SetBoidCount(int32_t n);
  void AddBoids(int32_t n);
  // Back to the shared pool, without dying.
  void RemoveBoids(int32_t n);
  void FormLogo();
  void FormTeamLogo();
  void Swarm();

  FlockController mFlock;
  BoidRender boidRender;
  ParticleSystem particles;
  DeadBoidComp deadBoids;
  Attachable attachable;
  BasicGraphicInfo graphicInfo;

 private:
  void Form(const char* mesh);
};
