// The compositor's outputs as the saver's monitors: each wl_output with its
// mode and scale, and its logical place and size from xdg-output where the
// compositor has it.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string_view>
#include <vector>

#include "shell/front_end.h"

struct wl_output;
struct wl_registry;
struct zxdg_output_manager_v1;
struct zxdg_output_v1;

namespace tamaro::wayland {

struct Output {
  std::function<void()>* changed = nullptr;  // the outputs' `changed`, called when this one changed
  std::uint32_t name = 0;
  wl_output* output = nullptr;
  zxdg_output_v1* xdg = nullptr;
  int x = 0, y = 0, mode_width = 0, mode_height = 0, scale = 1;
  int logical_x = 0, logical_y = 0, logical_width = 0, logical_height = 0;
  bool logical = false;  // the logical place and size came from xdg-output

  int configured_width = 0, configured_height = 0;  // what its layer surface was told, once told
  std::uint32_t scale120 = 0;  // the fractional scale its surfaces are asked for, in 120ths; 0: none said

  // Device pixels to the desktop's units: the scale the compositor asked
  // the output's surfaces for; until it has, with fractional scales the
  // output's mode over its logical size (in 120ths), else its integer scale.
  double Scale(bool fractional) const;
  Rect Area() const;
};

class Outputs {
 public:
  Outputs() = default;
  Outputs(const Outputs&) = delete;
  Outputs& operator=(const Outputs&) = delete;
  ~Outputs();

  // Binds wl_output and the xdg-output manager; true when taken.
  bool OnGlobal(wl_registry* registry, std::uint32_t name, std::string_view interface, std::uint32_t version);
  // An output went: `changed` hears it before its objects go.
  void OnGlobalRemove(std::uint32_t name);
  // An output said everything about itself, or went.
  std::function<void()> changed;

  Output* Find(std::uint32_t name);
  // Every output whose mode is known, in the order the compositor announced
  // them; the first is the primary one. Keyed by the output's global name.
  std::vector<Monitor> Monitors(bool fractional) const;

 private:
  void Describe(Output& output);

  std::map<std::uint32_t, std::unique_ptr<Output>> outputs_;  // by global name
  zxdg_output_manager_v1* manager_ = nullptr;
};

}  // namespace tamaro::wayland
