#pragma once
#include <map>
#include <memory>
#include <string>
#include <string_view>

namespace engine {

// Named shared assets of one kind (meshes, clips, materials, templates, ...). Scene files
// refer to assets by these names. Registering a name again replaces the asset.
template <class T>
class AssetLibrary {
  public:
    static void Add(std::string name, std::shared_ptr<T> asset) {
        Assets()[std::move(name)] = std::move(asset);
    }
    static std::shared_ptr<T> Find(std::string_view name) {
        auto it = Assets().find(name);
        return it == Assets().end() ? nullptr : it->second;
    }
    // The registered name of an asset, or empty.
    static std::string NameOf(const T* asset) {
        for (const auto& [name, stored] : Assets()) {
            if (stored.get() == asset) {
                return name;
            }
        }
        return {};
    }
    static void Clear() { Assets().clear(); }

  private:
    static std::map<std::string, std::shared_ptr<T>, std::less<>>& Assets() {
        static std::map<std::string, std::shared_ptr<T>, std::less<>> assets;
        return assets;
    }
};

}  // namespace engine
