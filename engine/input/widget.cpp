/*
 * Passes a widget's claim to the engine's input, or does nothing without an engine.
 */
#include "engine/input/widget.h"

#include "engine/core/engine.h"

namespace eng {

void Widget::take_over(const Touch& t) {
  if (Engine::exists()) Engine::get().input().take_over(this, t);
}

}  // namespace eng
