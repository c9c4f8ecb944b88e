/*
 * Finishes a task when something enters its trigger zone, or once it has stayed inside longer than
 * staytime. Entry stamps trigtime, the stay callback measures from it and may raise the alpha of
 * mat, and exit puts the alpha back.
 */
#include "missions/TriggerTask.h"

#include "platform/engine/GameObject.h"
#include "platform/engine/Time.h"
#include "platform/render/Material.h"
#include "platform/render/MeshRenderer.h"

using namespace tw;

TW_COMPONENT(TriggerTask, LevelTask)

void TriggerTask::Start() {
    LevelTask::Start();
    if (!matalpha) return;
    if (MeshRenderer* r = GetComponent<MeshRenderer>()) mat = r->material();
}

void TriggerTask::OnTriggerEnter(Collider&) {
    if (!stay) TaskFinished();
    trigtime = Time::time();
}

void TriggerTask::OnTriggerStay(Collider&) {
    if (!stay) return;
    float inside = Time::time() - trigtime; // (s)
    // With staytime 2, one second inside gives 1 / 2.5 + 0.3 = 0.7.
    if (mat && staytime + 0.5f > 0) SetAlpha(inside / (staytime + 0.5f) + 0.3f);
    if (inside > staytime) {
        TaskFinished();
        stay = false;
    }
}

void TriggerTask::OnTriggerExit(Collider&) {
    if (stay && mat) SetAlpha(0.3f);
}

void TriggerTask::SetAlpha(float a) {
    Color c = mat->color;
    c.a = a;
    mat->color = c;
}
