/*
 * Gives each scene the full design size; its anchor stays (0, 0).
 */
#include "engine/core/scene.h"

#include "engine/core/layer.h"

namespace eng {

Scene::Scene() { set_content_size(kDesignSize); }

Scene::Scene(std::string class_name) : class_name_(std::move(class_name)) { set_content_size(kDesignSize); }

}  // namespace eng
