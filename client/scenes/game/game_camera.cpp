// The game screen's camera (game_camera.hpp).
#include "client/scenes/game/game_camera.hpp"

#include "engine/render/camera_2d.hpp"

#include <memory>

namespace vandor {

GameCamera::GameCamera(engine::Node& host)
    : _host(host) {
    auto cam = std::make_unique<engine::Camera2D>("Camera");
    cam->set_zoom({ CAMERA_ZOOM, CAMERA_ZOOM });
    _camera.reset(static_cast<engine::Camera2D*>(host.add_child(std::move(cam))));
}

void GameCamera::take_back_from(engine::Node& world) {
    engine::Camera2D* cam = _camera.get();
    if (cam && world.is_ancestor_of(cam)) cam->reparent(&_host);
}

void GameCamera::_attach_camera(engine::Node* player, int limit) {
    engine::Camera2D* cam = _camera.get();
    if (!cam) {
        cam = _host.add<engine::Camera2D>("Camera");
        cam->set_zoom({ CAMERA_ZOOM, CAMERA_ZOOM });
        _camera.reset(cam);
    }
    if (player) {
        cam->reparent(player);
        cam->set_position({ 0, 0 });
    }
    cam->set_limits(-limit, -limit, limit, limit);
    cam->make_current();
    cam->reset_smoothing();
    // The side panel takes the right-hand strip: centre the player in what is left of it.
    cam->set_offset({ SIDE_PANEL_WIDTH / (2.0f * cam->zoom().x), 0 });
}

} // namespace vandor
