#pragma once

#include "zaxel/Zaxel.h"

class NetworkZaxel : public Zaxel {
 public:
  NetworkZaxel();
  ~NetworkZaxel() override;

  static NetworkZaxel* Instance();

  void Start() override;
  void ShutDown() override;
  void RegisterTypes() override;
  void Update() override;
  void Reset() override;
  const char* GetTypeName() const override { return "NetworkZaxel"; }
};

// Creates the module and makes it the process-wide instance.
Zaxel* CreateNetworkZaxel();
