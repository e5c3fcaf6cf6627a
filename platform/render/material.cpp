// Materials' keywords and properties, their copies, and the renderers' material slots.
#include <algorithm>
#include <unordered_map>

#include "platform/render.h"

namespace dm {

namespace {
// Keeps a material's named properties and keywords, and gives a renderer its own copy of a
// material when one is about to be changed. Names become small ids in one table shared by the
// process, and a material's values are found by id in a list searched from the front. AddProperty
// declares a property as well as setting it, while the Set methods store a value and raise
// writes_. MeshRenderer::material swaps a copy into its slot, so later writes through it don't
// reach other users of the shared material.
struct Ids {
  std::unordered_map<std::string, int> byName;
  std::vector<std::string> names;
};
Ids& PropertyIds() {
  static Ids ids;
  return ids;
}
// Ids belong to one engine's run, like everything else a run builds up.
const EngineReset kIdsReset([] { PropertyIds() = Ids{}; });
}  // namespace

int Material::PropertyToID(std::string_view name) {
  Ids& ids = PropertyIds();
  auto it = ids.byName.find(std::string(name));
  if (it != ids.byName.end()) return it->second;
  // Ids count up from 0 in the order names are first asked for, so an id is also the index into
  // names; both containers must grow together.
  int id = static_cast<int>(ids.names.size());
  ids.names.emplace_back(name);
  ids.byName.emplace(std::string(name), id);
  return id;
}

const std::string& Material::PropertyName(int id) {
  static const std::string kNone;
  const Ids& ids = PropertyIds();
  return id >= 0 && id < static_cast<int>(ids.names.size()) ? ids.names[id] : kNone;
}

Material* Material::Copy(GameObject* holder) const {
  if (!holder) return nullptr;
  auto* m = holder->AddComponent<Material>();
  // writes_ is not carried over, and a new field needs a line here to reach the copies.
  m->color = color;
  m->visible = visible;
  m->shader = shader;
  m->keywords_ = keywords_;
  m->values_ = values_;
  m->declared_ = declared_;
  return m;
}

void Material::EnableKeyword(std::string_view keyword) {
  if (!IsKeywordEnabled(keyword)) keywords_.emplace_back(keyword);
}
void Material::DisableKeyword(std::string_view keyword) {
  std::erase(keywords_, std::string(keyword));
}
bool Material::IsKeywordEnabled(std::string_view keyword) const {
  return std::find(keywords_.begin(), keywords_.end(), keyword) != keywords_.end();
}

// Finds or adds the value and sets its kind. The reference points into values_, so write through
// it at once: the next added property can move the list.
Material::Value& Material::Slot(int id, Value::Kind kind) {
  for (auto& [k, v] : values_)
    if (k == id) {
      v.kind = kind;
      return v;
    }
  values_.push_back({id, Value{kind}});
  return values_.back().second;
}

const Material::Value* Material::Find(int id) const {
  for (auto& [k, v] : values_)
    if (k == id) return &v;
  return nullptr;
}

// Looks at declared_ only: a value stored by SetFloat under an undeclared id can be read back and
// still gives false here.
bool Material::HasProperty(int id) const {
  return std::find(declared_.begin(), declared_.end(), id) != declared_.end();
}

void Material::AddProperty(std::string_view name, Color value) {
  int id = PropertyToID(name);
  if (!HasProperty(id)) declared_.push_back(id);
  Slot(id, Value::Kind::Color).c = value;
}
void Material::AddProperty(std::string_view name, float value) {
  int id = PropertyToID(name);
  if (!HasProperty(id)) declared_.push_back(id);
  Slot(id, Value::Kind::Float).f = value;
}
void Material::AddProperty(std::string_view name, int value) {
  int id = PropertyToID(name);
  if (!HasProperty(id)) declared_.push_back(id);
  Slot(id, Value::Kind::Int).i = value;
}
void Material::AddProperty(std::string_view name, TextureRef value) {
  int id = PropertyToID(name);
  if (!HasProperty(id)) declared_.push_back(id);
  Slot(id, Value::Kind::Texture).t = std::move(value);
}

void Material::SetColor(int id, Color value) {
  ++writes_;
  Slot(id, Value::Kind::Color).c = value;
}
Color Material::GetColor(int id) const {
  const Value* v = Find(id);
  return v ? v->c : Color::Clear();
}
void Material::SetFloat(int id, float value) {
  ++writes_;
  Slot(id, Value::Kind::Float).f = value;
}
float Material::GetFloat(int id) const {
  const Value* v = Find(id);
  if (!v) return 0;
  return v->kind == Value::Kind::Int ? static_cast<float>(v->i) : v->f;
}
void Material::SetInt(int id, int value) {
  ++writes_;
  Slot(id, Value::Kind::Int).i = value;
}
int Material::GetInt(int id) const {
  const Value* v = Find(id);
  if (!v) return 0;
  // The cast drops the fraction: a stored 2.7 reads as 2 and -2.7 as -2.
  return v->kind == Value::Kind::Float ? static_cast<int>(v->f) : v->i;
}
void Material::SetTexture(int id, TextureRef value) {
  ++writes_;
  Slot(id, Value::Kind::Texture).t = std::move(value);
}
TextureRef Material::GetTexture(int id) const {
  const Value* v = Find(id);
  return v ? v->t : nullptr;
}

void MeshRenderer::SetSharedMaterials(std::vector<Ref<Material>> materials) {
  slots_ = std::move(materials);
  ++writes_;
}

Material* MeshRenderer::sharedMaterial(int index) const {
  return index >= 0 && index < static_cast<int>(slots_.size()) ? slots_[index].get() : nullptr;
}

Material* MeshRenderer::material(int index) {
  if (index < 0 || index >= static_cast<int>(slots_.size())) return nullptr;
  if (own_.size() < slots_.size()) own_.resize(slots_.size());
  Material* current = slots_[index].get();
  // With slots {A, A}, material(1) makes them {A, A'}, and the next material(1) finds its own A'
  // here and makes no second copy. A slot set to B since then fails the test and is copied anew.
  if (current && own_[index].get() == current) return current;
  if (!current) return nullptr;
  Material* copy = current->Copy(gameObject());
  own_[index] = copy;
  std::vector<Ref<Material>> next = slots_;
  next[index] = copy;
  SetSharedMaterials(std::move(next));
  return copy;
}

}  // namespace dm
