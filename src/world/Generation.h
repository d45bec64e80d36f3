// src/world/Generation.h: the track streamer. Keeps a row of building pieces and a row of obstacle
// pieces ahead of the player, dropping the piece furthest behind and appending a fresh one.
#pragma once

#include "platform/runtime/GameObject.h"
#include "platform/runtime/Scene.h"

#include <list>
#include <vector>

class Generation : public Behaviour {
public:
    std::vector<Template> buildPrefs;       // building pieces, one drawn for every building slot
    std::vector<Template> obstraclePrefs;   // obstacle pieces, drawn for every slot but the first two
    Template floorPref;                     // the plain floor of the first two obstacle slots
    std::list<Ref<GameObject>> buildings;   // live building pieces, furthest back first
    std::list<Ref<GameObject>> obstracles;  // live obstacle pieces, furthest back first

private:
    Vector3 newPosition{0, 0, 0};
    Vector3 newPositionOb{0, 0, 0};
    Vector3 startPosition{0, 0, 0};
    float buildLength = 16.8f;
    float obstracleLength = 16.85f;

public:
    Ref<GameObject> tPlayer;  // found at start

protected:
    void Start() override;
    void Update() override;

private:
    // A copy of the template at z on the track's centre line, counted; nothing for an empty template.
    GameObject* spawnPiece(const Template& tmpl, const Vector3& at);
    // Drops the head of `row` and appends a new piece one `length` past the tail, once the player
    // is more than `threshold` away from the head.
    void recycle(std::list<Ref<GameObject>>& row, const std::vector<Template>& prefs, float length, float threshold);
};
