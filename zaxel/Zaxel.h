#pragma once
// The base of the seven top-level modules. The core creates one of each,
// registers their types, starts them, updates them once per frame and shuts
// them down. ShutDown must be safe on a module whose Start did not run or
// did not finish.

class Zaxel {
 public:
  virtual void Start() = 0;
  virtual void ShutDown() = 0;
  virtual void RegisterTypes() = 0;
  virtual void Update() = 0;
  virtual void Reset() = 0;
  virtual const char* GetName() const { return GetTypeName(); }
  virtual const char* GetTypeName() const = 0;
  virtual ~Zaxel() = default;
};
