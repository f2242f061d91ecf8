#pragma once
// Chooses the level set for the run and hands out level templates by index.
// Its object has one child per set (a set root); a set root's children are the set's templates,
// stored inactive, and a template's child index is its level index.
#include <string>
#include <utility>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/game_object.h"

class Data;

class LevelAssetManager : public engine::ComponentBase<LevelAssetManager> {
 public:
  struct Constant {
    std::string 名前;
    std::string ルート名;
    std::string 背景名;
    int 破壊被弾数 = 3;
  };

  // The level sets, in file order.
  void SetConstants(std::vector<Constant> sets) { _constants = std::move(sets); }
  const std::vector<Constant>& constants() const { return _constants; }
  // A development override: when set, the run plays this set whatever the experiment group says.
  void set_overrideConstantName(std::string name) { _overrideConstantName = std::move(name); }
  // The name of the set the run plays ("Default" until StartGame has chosen).
  const std::string& constantName() const { return _constantName; }

  // The entry named constantName(), else the first entry.
  const Constant& GetConstant() const;
  // The set root: this object when the root name is empty, else the first direct child so named.
  engine::GameObject* GetRoot() const;
  int GetMaxLevel() const;
  // Template `levelIndex`, or template 0 for an index beyond the count.
  engine::GameObject* GetLevelPrefab(int levelIndex) const;

  // Prepares the default set: its root active, the other children inactive, every template inactive.
  void Initialize();
  // Chooses the run's set from the experiment group and shows its root.
  void StartGame(const Data& data);

 private:
  void ShowOnlyRoot(engine::GameObject* root);

  std::string _constantName = "Default";
  std::vector<Constant> _constants;
  std::string _overrideConstantName;
};
