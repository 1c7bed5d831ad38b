// Reading glTF 2.0 files with tinygltf, checking them whole, and turning them into the game's frame.
#include "platform/graphics/model_library.h"

#include "platform/engine/asset_catalog.h"
#include "platform/engine/log.h"

#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/type_ptr.hpp>
#include <glm/gtx/matrix_decompose.hpp>
#include <png.h>
#include <tiny_gltf.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <fstream>
#include <system_error>

namespace df {
namespace {

// The mirror along X that takes glTF's right-handed frame into the game's left-handed one.
const glm::mat4 kMirror = glm::scale(glm::mat4(1.0f), glm::vec3(-1.0f, 1.0f, 1.0f));

// Used for positions and directions alike: X changes sign, Y and Z stay. Applied twice it gives
// back its input.
glm::vec3 mirrored(glm::vec3 v) { return {-v.x, v.y, v.z}; }
// The constructor takes w first. Seen in a mirror along X, a turn about X keeps its sense while
// turns about Y and Z reverse, so y and z change sign: a quarter turn about +Y (w 0.707, y 0.707)
// becomes one about -Y (w 0.707, y -0.707), and one about X stays as it is.
glm::quat mirrored(glm::quat q) { return {q.w, q.x, -q.y, -q.z}; }
// kMirror is its own inverse, so this is a change of frame and products survive it: mirrored(a) *
// mirrored(b) equals mirrored(a * b). That is why node transforms, inverse bind matrices and
// vertices can each be mirrored separately and still agree when multiplied together.
glm::mat4 mirrored(const glm::mat4& m) { return kMirror * m * kMirror; }

// Makes a parser's message of several lines fit one error: newlines and spaces at the end go
// first, so that no separator is left hanging, then the inner newlines become "; ". "a\nb\n" turns
// into "a; b".
std::string oneLine(std::string text) {
    while (!text.empty() && (text.back() == '\n' || text.back() == ' ')) text.pop_back();
    std::string out;
    for (char c : text) {
        if (c == '\n') out += "; ";
        else out += c;
    }
    return out;
}

// Keeps a .gltf's files inside the folder it is in (by their paths: a link there to a file elsewhere is
// followed, as the scene fuzzer's copy of the asset folder is made of them), and the bytes read within the
// model's limit.
struct FileGuard {
    // Absolute and normalised by loadModel; guardedRead compares it with paths brought to the same
    // form.
    std::filesystem::path folder;
    // A running total over the model file itself and the files it refers to, as loadModel reads
    // the first through the same guard.
    std::uintmax_t bytesRead = 0;
};

// Answers for regular files, so a folder gives false. The error_code overload turns a filesystem
// error into false instead of an exception. Whether the path lies inside the folder is settled in
// guardedRead.
bool guardedExists(const std::string& path, void*) {
    std::error_code ec;
    return std::filesystem::is_regular_file(path, ec);
}

// Hands the path back untouched, so a home folder sign or a variable in a file's URI stays literal
// text.
std::string guardedExpand(const std::string& path, void*) { return path; }

// The parser's way to bytes on disk, and loadModel's own for the model file. The order matters:
// place, then size, then the running total, and only after these is memory taken. A refusal
// appends its reason to `err` and returns false.
bool guardedRead(std::vector<unsigned char>* out, std::string* err, const std::string& path, void* user) {
    auto& guard = *static_cast<FileGuard*>(user);
    std::error_code ec;
    // Normalising takes out "." and ".." before the comparison; without it "folder/../other.bin"
    // would still begin with the folder's components.
    const std::filesystem::path file = std::filesystem::absolute(path, ec).lexically_normal();
    // The paths are compared component by component, not letter by letter: a folder /a/models does
    // not match /a/models2/x.bin, as "models" and "models2" differ. Reaching the folder's end
    // means that all of it is a prefix. Both ends are passed because the file's path may be the
    // shorter one.
    const auto [end, _] = std::mismatch(guard.folder.begin(), guard.folder.end(), file.begin(), file.end());
    if (ec || end != guard.folder.end()) {
        if (err) *err += "a file outside the model's folder: " + path + "\n";
        return false;
    }
    const std::uintmax_t size = std::filesystem::file_size(file, ec);
    if (ec) {
        if (err) *err += "no such file: " + file.filename().string() + "\n";
        return false;
    }
    // Added before the test, so the file now asked for counts too; a total exactly at the limit
    // still passes.
    guard.bytesRead += size;
    if (guard.bytesRead > kMaxModelFileBytes) {
        if (err) *err += "more than " + std::to_string(kMaxModelFileBytes >> 20) + " MiB with its files\n";
        return false;
    }
    std::ifstream in(file, std::ios::binary);
    out->resize(static_cast<std::size_t>(size));
    // An empty file has nothing to read and succeeds with an empty vector. Otherwise a file that
    // did not open, or that gives fewer bytes than its size promised, fails the stream and is
    // refused.
    if (size > 0 && !in.read(reinterpret_cast<char*>(out->data()), static_cast<std::streamsize>(size))) {
        if (err) *err += "a file that cannot be read: " + file.filename().string() + "\n";
        return false;
    }
    return true;
}

// Fills the write slot of the parser's callbacks; it refuses whatever it is asked to write.
bool guardedWrite(std::string* err, const std::string&, const std::vector<unsigned char>&, void*) {
    if (err) *err += "models are not written here\n";
    return false;
}

std::string sideText(int w, int h) { return std::to_string(w) + "x" + std::to_string(h); }

// The size a JPEG's frame header gives, read before anything is decoded; false when none is found.
bool jpegSize(const unsigned char* bytes, int size, int& width, int& height) {
    // FF D8 opens a JPEG. What follows is walked segment by segment, without looking into the ones
    // that are not a frame header.
    if (size < 4 || bytes[0] != 0xFF || bytes[1] != 0xD8) return false;
    int at = 2;
    // Four bytes are needed for a step: two of marker and two of length. Running out of them
    // before a frame header ends in false.
    while (at + 4 <= size) {
        if (bytes[at] != 0xFF) return false;
        const int marker = bytes[at + 1];
        if (marker == 0xFF) { // fill byte
            // One byte on, so that the last FF of a run is the one taken as the marker's lead.
            ++at;
            continue;
        }
        // The length is big-endian and counts its own two bytes but not the marker, hence the
        // refusal below 2 and the step of 2 + length further down. FF E0 00 10 has length 16, so
        // the next marker is 18 bytes on.
        const int length = (bytes[at + 2] << 8) | bytes[at + 3];
        if (length < 2) return false;
        // Start of frame: every SOFn but the Huffman table (C4), arithmetic conditioning (CC) and JPG (C8).
        if (marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC) {
            // The header's fields lie at fixed offsets: marker at 0, length at 2, sample precision
            // at 4, height at 5 and width at 7, each of the last two a big-endian pair. Nine bytes
            // must therefore be there. Height comes before width.
            if (at + 9 > size) return false;
            height = (bytes[at + 5] << 8) | bytes[at + 6];
            width = (bytes[at + 7] << 8) | bytes[at + 8];
            return true;
        }
        at += 2 + length;
    }
    return false;
}

// PNG through libpng (its size looked at before any pixel is read), anything else through tinygltf's own
// decoder; both into RGBA8.
bool loadImage(tinygltf::Image* image, const int index, std::string* err, std::string* warn, int, int,
               const unsigned char* bytes, int size, void*) {
    const std::string which = "image " + std::to_string(index);
    static constexpr unsigned char kPngMagic[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
    // The kind is told from the leading bytes, not from a file name or the type the glTF file
    // states.
    if (size >= 8 && std::memcmp(bytes, kPngMagic, 8) == 0) {
        png_image png{};
        // libpng's simplified interface wants the version set and the rest zero before the first
        // call. That call reads the header and keeps state in `png`, which the early exits after
        // it release with png_image_free.
        png.version = PNG_IMAGE_VERSION;
        if (!png_image_begin_read_from_memory(&png, bytes, static_cast<png_size_t>(size))) {
            *err += which + ": a PNG libpng cannot read (" + png.message + ")\n";
            return false;
        }
        // Compared while the sides are still unsigned, before they are cast to int, and before the
        // pixel buffer is sized from them.
        if (png.width == 0 || png.height == 0 || png.width > kMaxModelTextureSide || png.height > kMaxModelTextureSide) {
            *err += which + ": a picture of " + sideText(static_cast<int>(png.width), static_cast<int>(png.height)) +
                    " pixels, more than " + std::to_string(kMaxModelTextureSide) + " a side\n";
            png_image_free(&png);
            return false;
        }
        // Must be set before PNG_IMAGE_SIZE, which depends on it. libpng then turns grey, palette
        // and 16-bit pictures into four bytes a pixel, so a 2x3 picture takes 24 bytes.
        png.format = PNG_FORMAT_RGBA;
        image->image.resize(PNG_IMAGE_SIZE(png));
        // A row stride of 0 means rows packed without gaps. No background colour is needed, as the
        // alpha channel is kept.
        if (!png_image_finish_read(&png, nullptr, image->image.data(), 0, nullptr)) {
            *err += which + ": a damaged PNG (" + png.message + ")\n";
            png_image_free(&png);
            return false;
        }
        // The fields tinygltf's own decoder would have filled. convertImages tests them against
        // the number of bytes, so width * height * component must equal the size of the buffer.
        image->width = static_cast<int>(png.width);
        image->height = static_cast<int>(png.height);
        image->component = 4;
        image->bits = 8;
        image->pixel_type = TINYGLTF_COMPONENT_TYPE_UNSIGNED_BYTE;
        return true;
    }
    // Anything else is a JPEG (tinygltf's decoder), whose size is checked before it is decoded: a small file
    // may claim a picture of gigabytes.
    int width = 0, height = 0;
    if (!jpegSize(bytes, size, width, height)) {
        *err += which + ": neither a PNG nor a JPEG with a frame header\n";
        return false;
    }
    if (width <= 0 || height <= 0 || width > kMaxModelTextureSide || height > kMaxModelTextureSide) {
        *err += which + ": a picture of " + sideText(width, height) + " pixels, more than " +
                std::to_string(kMaxModelTextureSide) + " a side\n";
        return false;
    }
    std::string why;
    // The zeros ask for no particular width or height. The decoder's own text goes into `why` and
    // is replaced by a plain message.
    if (!tinygltf::LoadImageData(image, index, &why, warn, 0, 0, bytes, size, nullptr)) {
        *err += which + ": an image that does not decode\n";
        return false;
    }
    // The limit is applied again to what was decoded, in case the decoder took its size from
    // elsewhere than the header jpegSize stopped at.
    if (image->width > kMaxModelTextureSide || image->height > kMaxModelTextureSide) {
        *err += which + ": a picture of " + sideText(image->width, image->height) + " pixels, more than " +
                std::to_string(kMaxModelTextureSide) + " a side\n";
        return false;
    }
    return true;
}

// Turns a parsed glTF model into ModelData, copying nothing from an accessor before its range is
// checked. Faults do not throw: they are gathered in the caller's list, so that one load can
// report several. It keeps references to the parsed model and to that list, which must both
// outlive it. One converter serves one model, as its count of values read only grows.
class Converter {
public:
    // `warnings` is what the parser said it passed over (images it could not read, among others).
    Converter(const tinygltf::Model& gltf, std::string display, std::string warnings, std::vector<LoadError>& errors)
        : m_gltf(gltf), m_display(std::move(display)), m_warnings(std::move(warnings)), m_errors(errors) {}

    // Records an error and returns false, so that a check can end in `return fail(...)`; callers
    // that ignore the result carry on and may find more. `where` is a path into the file's JSON,
    // such as /nodes/3/mesh.
    bool fail(const std::string& where, std::string expected, std::string found) {
        m_errors.push_back({m_display, where, std::move(expected), std::move(found)});
        return false;
    }

    // Reads an accessor as numbers, `components` of them an element, checking every byte it touches.
    // Integer components are scaled into 0..1 when `normalise` (colours, weights), else read as they are.
    bool read(int index, const std::string& where, std::initializer_list<int> types,
              std::initializer_list<int> componentTypes, bool normalise, std::vector<double>& out, int& components) {
        // The sign is tested first: cast to an unsigned size, -1 would become a huge index. On any
        // failure `out` may still hold the values of an earlier read, so callers must look at the
        // result before using it.
        if (index < 0 || static_cast<std::size_t>(index) >= m_gltf.accessors.size())
            return fail(where, "an accessor of the file (0 to " + std::to_string(m_gltf.accessors.size()) + " - 1)",
                        std::to_string(index));
        const tinygltf::Accessor& a = m_gltf.accessors[static_cast<std::size_t>(index)];
        const std::string at = "/accessors/" + std::to_string(index);
        // `types` and `componentTypes` are what this use of the accessor allows. `where` names the
        // use in the message, while the path of the error points at the accessor itself.
        if (std::find(types.begin(), types.end(), a.type) == types.end())
            return fail(at + "/type", "an accessor of the shape " + where + " takes", typeName(a.type));
        if (std::find(componentTypes.begin(), componentTypes.end(), a.componentType) == componentTypes.end())
            return fail(at + "/componentType", "a component type " + where + " takes", std::to_string(a.componentType));
        // The values below come straight from the buffer view, so substitutions kept in a sparse
        // block would be lost.
        if (a.sparse.isSparse) return fail(at + "/sparse", "an accessor without sparse values", "sparse ones");
        components = tinygltf::GetNumComponentsInType(static_cast<std::uint32_t>(a.type));
        const int componentSize = tinygltf::GetComponentSizeInBytes(static_cast<std::uint32_t>(a.componentType));
        // Both helpers give -1 for a type they do not know; this keeps such a value out of the
        // size arithmetic.
        if (components <= 0 || componentSize <= 0) return fail(at, "a known accessor type", "another");
        const std::size_t count = a.count;
        // This cap also keeps the product below small: 4194304 elements of 16 components are
        // 67108864 values.
        if (count > (1u << 22)) return fail(at + "/count", "at most 4194304 elements", std::to_string(count));
        // Many primitives may read one big accessor: what a file reads in all is bounded too.
        const std::size_t values = count * static_cast<std::size_t>(components);
        // Written as a subtraction so that it cannot overflow; m_valuesRead never passes the
        // limit, so the difference cannot wrap. Two VEC3 accessors of 1000000 elements use 6000000
        // of the 8388608 values, and a third, with 2388608 left, is refused. Reading the same
        // accessor again counts again.
        if (values > kMaxValuesRead - m_valuesRead)
            return fail(at, "at most " + std::to_string(kMaxValuesRead) + " values read from the file in all",
                        "more, with this accessor");
        m_valuesRead += values;
        if (a.bufferView < 0) { // all zeros
            // The tighter limit is here because no bytes of the file back these elements: a few
            // characters of JSON could otherwise claim a great deal of memory.
            if (count > (1u << 18))
                return fail(at + "/bufferView", "a buffer view for more than 262144 elements", "none");
            out.assign(values, 0.0);
            return true;
        }
        if (static_cast<std::size_t>(a.bufferView) >= m_gltf.bufferViews.size())
            return fail(at + "/bufferView", "a buffer view of the file", std::to_string(a.bufferView));
        const tinygltf::BufferView& view = m_gltf.bufferViews[static_cast<std::size_t>(a.bufferView)];
        const std::string viewAt = "/bufferViews/" + std::to_string(a.bufferView);
        if (view.buffer < 0 || static_cast<std::size_t>(view.buffer) >= m_gltf.buffers.size())
            return fail(viewAt + "/buffer", "a buffer of the file", std::to_string(view.buffer));
        const std::vector<unsigned char>& data = m_gltf.buffers[static_cast<std::size_t>(view.buffer)].data;
        // The offset is tested first, so the subtraction after it cannot wrap. Adding offset and
        // length instead could overflow and slip past the check.
        if (view.byteOffset > data.size() || view.byteLength > data.size() - view.byteOffset)
            return fail(viewAt, "a view inside its buffer of " + std::to_string(data.size()) + " bytes",
                        "bytes " + std::to_string(view.byteOffset) + " to " +
                            std::to_string(view.byteOffset + view.byteLength));
        const std::size_t element = static_cast<std::size_t>(components * componentSize);
        // A stride of 0 stands for elements packed without gaps. A smaller one than the element
        // would make neighbours overlap.
        if (view.byteStride > 0 && view.byteStride < element)
            return fail(viewAt + "/byteStride", "a stride of at least the element's " + std::to_string(element) + " bytes",
                        std::to_string(view.byteStride));
        const std::size_t stride = view.byteStride > 0 ? view.byteStride : element;
        // The last element needs its own bytes but not the gap after it: three elements of 12
        // bytes at a stride of 16 need 16 * 2 + 12 = 44 bytes, not 48. With no elements, count - 1
        // would wrap, hence the separate case.
        const std::size_t need = count == 0 ? 0 : stride * (count - 1) + element;
        // The same order as for the view: the first test keeps the subtraction in the second from
        // wrapping.
        if (a.byteOffset > view.byteLength || need > view.byteLength - a.byteOffset)
            return fail(at, "elements inside the buffer view of " + std::to_string(view.byteLength) + " bytes",
                        std::to_string(count) + " of " + std::to_string(element) + " bytes from byte " +
                            std::to_string(a.byteOffset));
        // Only now, with every byte known to be there, is the room for the values taken.
        out.assign(values, 0.0);
        const unsigned char* base = data.data() + view.byteOffset + a.byteOffset;
        for (std::size_t i = 0; i < count; ++i) {
            const unsigned char* e = base + i * stride;
            for (int c = 0; c < components; ++c) {
                // The output is packed whatever the stride was: component c of element i lands at
                // i * components + c, and callers rely on that.
                out[i * static_cast<std::size_t>(components) + static_cast<std::size_t>(c)] =
                    component(e + c * componentSize, a.componentType, normalise);
            }
        }
        return true;
    }

    // The order of the steps is fixed. Skins check their joints against model.nodes, and materials
    // check their textures against model.textures. The middle four steps run on after an error, so
    // their faults are reported together. checkNodeRefs and computeBounds index without checks of
    // their own and may run only on a model that has no errors. After false the model is partly
    // filled and must be thrown away.
    bool convert(ModelData& model) {
        convertNodes(model);
        if (!m_errors.empty()) return false;
        convertImages(model);
        convertMaterials(model);
        convertMeshes(model);
        convertSkins(model);
        if (!m_errors.empty()) return false;
        checkNodeRefs(model);
        if (!m_errors.empty()) return false;
        computeBounds(model);
        return true;
    }

private:
    static std::string typeName(int type) {
        switch (type) {
        case TINYGLTF_TYPE_SCALAR: return "SCALAR";
        case TINYGLTF_TYPE_VEC2: return "VEC2";
        case TINYGLTF_TYPE_VEC3: return "VEC3";
        case TINYGLTF_TYPE_VEC4: return "VEC4";
        case TINYGLTF_TYPE_MAT2: return "MAT2";
        case TINYGLTF_TYPE_MAT3: return "MAT3";
        case TINYGLTF_TYPE_MAT4: return "MAT4";
        default: return std::to_string(type);
        }
    }

    // Reads one number from bytes that may be unaligned, hence memcpy rather than a cast pointer.
    // Normalised bytes run from 0 to 255, so 51 gives 0.2. Signed types have one value too many
    // below zero: -128 / 127 is about -1.008 and is held at -1. Floats and 32-bit integers ignore
    // `normalise`.
    static double component(const unsigned char* p, int type, bool normalise) {
        switch (type) {
        case TINYGLTF_COMPONENT_TYPE_FLOAT: {
            float f;
            std::memcpy(&f, p, 4);
            return f;
        }
        case TINYGLTF_COMPONENT_TYPE_UNSIGNED_BYTE: return normalise ? *p / 255.0 : *p;
        case TINYGLTF_COMPONENT_TYPE_BYTE: {
            const auto v = static_cast<signed char>(*p);
            return normalise ? std::max(v / 127.0, -1.0) : v;
        }
        case TINYGLTF_COMPONENT_TYPE_UNSIGNED_SHORT: {
            std::uint16_t v;
            std::memcpy(&v, p, 2);
            return normalise ? v / 65535.0 : v;
        }
        case TINYGLTF_COMPONENT_TYPE_SHORT: {
            std::int16_t v;
            std::memcpy(&v, p, 2);
            return normalise ? std::max(v / 32767.0, -1.0) : v;
        }
        case TINYGLTF_COMPONENT_TYPE_UNSIGNED_INT: {
            std::uint32_t v;
            std::memcpy(&v, p, 4);
            return v;
        }
        default: return 0.0;
        }
    }

    // True for an empty list.
    static bool finite(const std::vector<double>& values) {
        return std::all_of(values.begin(), values.end(), [](double v) { return std::isfinite(v); });
    }

    // Node i of the file becomes node i of the model, so the indices in children, skins and roots
    // hold without a table. Errors in one node do not stop the others from being looked at.
    void convertNodes(ModelData& model) {
        const std::size_t n = m_gltf.nodes.size();
        // Sized at once, because a node may name a child that comes later in the list, and that
        // child's parent is written before its own turn.
        model.nodes.resize(n);
        for (std::size_t i = 0; i < n; ++i) {
            const tinygltf::Node& from = m_gltf.nodes[i];
            ModelNode& to = model.nodes[i];
            const std::string at = "/nodes/" + std::to_string(i);
            to.name = from.name;
            to.mesh = from.mesh;
            to.skin = from.skin;
            // -1 means none. The count comes from the parsed file, as the model's own meshes and
            // skins are not converted yet.
            if (from.mesh >= static_cast<int>(m_gltf.meshes.size()) || from.mesh < -1)
                fail(at + "/mesh", "a mesh of the file", std::to_string(from.mesh));
            if (from.skin >= static_cast<int>(m_gltf.skins.size()) || from.skin < -1)
                fail(at + "/skin", "a skin of the file", std::to_string(from.skin));
            // The parser leaves `matrix` empty unless the file gives one; a given matrix takes the
            // place of separate translation, rotation and scale. glTF and glm both store matrices
            // by columns, so the 16 doubles are copied in one piece.
            if (from.matrix.size() == 16) {
                glm::dmat4 m;
                std::memcpy(glm::value_ptr(m), from.matrix.data(), sizeof(m));
                glm::vec3 skew;
                glm::vec4 perspective;
                // The matrix is mirrored first, so the parts come out in the game's frame already.
                // decompose also asks for skew and perspective, which are not kept.
                if (!glm::decompose(mirrored(glm::mat4(m)), to.scale, to.rotation, to.position, skew, perspective))
                    fail(at + "/matrix", "a matrix of a translation, rotation and scale", "one that does not decompose");
                to.rotation = glm::normalize(to.rotation);
            } else {
                // Parts the file leaves out keep the defaults of ModelNode.
                if (from.translation.size() == 3)
                    to.position = mirrored(glm::vec3(glm::dvec3(from.translation[0], from.translation[1], from.translation[2])));
                if (from.rotation.size() == 4) {
                    // glTF stores x, y, z, w, while glm's constructor takes w first.
                    const glm::quat q(static_cast<float>(from.rotation[3]), static_cast<float>(from.rotation[0]),
                                      static_cast<float>(from.rotation[1]), static_cast<float>(from.rotation[2]));
                    // A quaternion near zero has no direction to normalise. NaN fails every
                    // comparison, so it needs the second test.
                    if (glm::length(q) < 1e-6f || !std::isfinite(glm::length(q)))
                        fail(at + "/rotation", "a unit quaternion", "a zero or broken one");
                    else to.rotation = glm::normalize(mirrored(q));
                }
                // Not mirrored: a scale along the axes is unchanged by the mirror, since the two
                // sign changes of X cancel.
                if (from.scale.size() == 3) to.scale = glm::vec3(glm::dvec3(from.scale[0], from.scale[1], from.scale[2]));
            }
            // One dot product tests three components, since an infinity or a NaN in one of them
            // spreads to the sum. The squares also refuse components beyond about 1.8e19, which
            // overflow a float.
            if (!std::isfinite(glm::dot(to.position, to.position)) || !std::isfinite(glm::dot(to.scale, to.scale)))
                fail(at, "a finite transform", "an infinite or NaN one");
            for (std::size_t c = 0; c < from.children.size(); ++c) {
                const int child = from.children[c];
                const std::string cat = at + "/children/" + std::to_string(c);
                // A child is linked only if it exists, has no parent yet and is not the node
                // itself. The parent written here is what catches a second mention, whether by
                // another node or by the same one twice.
                if (child < 0 || static_cast<std::size_t>(child) >= n) {
                    fail(cat, "a node of the file (0 to " + std::to_string(n) + " - 1)", std::to_string(child));
                } else if (model.nodes[static_cast<std::size_t>(child)].parent >= 0 || static_cast<std::size_t>(child) == i) {
                    fail(cat, "a node that has no other parent", "node " + std::to_string(child) + " again");
                } else {
                    model.nodes[static_cast<std::size_t>(child)].parent = static_cast<int>(i);
                    to.children.push_back(child);
                }
            }
        }
        if (!m_errors.empty()) return;
        // A cycle leaves nodes that never reach the top.
        for (std::size_t i = 0; i < n; ++i) {
            // In a tree of n nodes a climb passes the top after at most n steps; one step more is
            // allowed, and a climb still inside the nodes then must be going round. With two nodes
            // that are each other's parent, n is 2 and the climb stops after 3 steps with `at` not
            // negative.
            std::size_t steps = 0;
            int at = static_cast<int>(i);
            while (at >= 0 && steps <= n) {
                at = model.nodes[static_cast<std::size_t>(at)].parent;
                ++steps;
            }
            if (at >= 0) {
                fail("/nodes/" + std::to_string(i), "a node tree", "a node that is its own ancestor");
                return;
            }
        }
        // Roots are taken in file order. With cycles ruled out, each node hangs below one of them,
        // which restWorldMatrices depends on.
        for (std::size_t i = 0; i < n; ++i) {
            if (model.nodes[i].parent < 0) model.roots.push_back(static_cast<int>(i));
        }
    }

    // Leaves one texture for each image, in the same order, as materials refer to them by the
    // image's index.
    void convertImages(ModelData& model) {
        for (std::size_t i = 0; i < m_gltf.images.size(); ++i) {
            const tinygltf::Image& image = m_gltf.images[i];
            ModelTexture texture;
            // An image the parser passed over has no usable size or pixels and is caught here; the
            // parser's warnings, if there are any, are quoted as the likely reason. The byte count
            // must match exactly, as the loop below reads by it.
            if (image.width <= 0 || image.height <= 0 || image.bits != 8 || image.component < 1 || image.component > 4 ||
                image.image.size() != static_cast<std::size_t>(image.width) * static_cast<std::size_t>(image.height) *
                                          static_cast<std::size_t>(image.component)) {
                fail("/images/" + std::to_string(i), "an 8-bit picture that decodes",
                     m_warnings.empty() ? std::string("none") : "none (" + m_warnings + ")");
                // An empty texture holds the place, so that later images keep their indices and a
                // material does not raise a second error for this one.
                model.textures.push_back(std::move(texture));
                continue;
            }
            texture.size = {image.width, image.height};
            texture.pixels.resize(static_cast<std::size_t>(image.width) * static_cast<std::size_t>(image.height) * 4);
            const std::size_t pixels = texture.pixels.size() / 4;
            const auto c = static_cast<std::size_t>(image.component);
            // Spreads 1 to 4 channels into RGBA: one is grey, two are grey and alpha, three are
            // RGB. A grey and alpha pixel of 200, 128 becomes 200, 200, 200, 128; without an alpha
            // channel the pixel gets 255.
            for (std::size_t p = 0; p < pixels; ++p) {
                const unsigned char* s = image.image.data() + p * c;
                std::uint8_t* d = texture.pixels.data() + p * 4;
                d[0] = s[0];
                d[1] = c >= 3 ? s[1] : s[0];
                d[2] = c >= 3 ? s[2] : s[0];
                d[3] = c == 4 ? s[3] : (c == 2 ? s[1] : 255);
            }
            model.textures.push_back(std::move(texture));
        }
    }

    void convertMaterials(ModelData& model) {
        for (std::size_t i = 0; i < m_gltf.materials.size(); ++i) {
            const tinygltf::Material& from = m_gltf.materials[i];
            const std::string at = "/materials/" + std::to_string(i);
            ModelMaterial to;
            to.name = from.name;
            // Factors of an unexpected length are passed over, and the default of ModelMaterial
            // stays.
            const auto& f = from.pbrMetallicRoughness.baseColorFactor;
            if (f.size() == 4) to.baseColor = glm::vec4(glm::dvec4(f[0], f[1], f[2], f[3]));
            if (from.emissiveFactor.size() == 3)
                to.emissive = glm::vec3(glm::dvec3(from.emissiveFactor[0], from.emissiveFactor[1], from.emissiveFactor[2]));
            to.doubleSided = from.doubleSided;
            to.alphaCutoff = static_cast<float>(from.alphaCutoff);
            if (from.alphaMode == "MASK") to.alphaMode = ModelAlphaMode::Mask;
            else if (from.alphaMode == "BLEND") to.alphaMode = ModelAlphaMode::Blend;
            else if (!from.alphaMode.empty() && from.alphaMode != "OPAQUE")
                fail(at + "/alphaMode", "OPAQUE, MASK or BLEND", "\"" + from.alphaMode + "\"");
            // Two steps lead to the picture: the material names a texture, and the texture names
            // its image. What is kept is the image's index, so a material using texture 3 whose
            // source is image 1 stores 1. A negative index means no texture.
            const int texture = from.pbrMetallicRoughness.baseColorTexture.index;
            if (texture >= 0) {
                if (static_cast<std::size_t>(texture) >= m_gltf.textures.size()) {
                    fail(at + "/pbrMetallicRoughness/baseColorTexture/index", "a texture of the file", std::to_string(texture));
                } else {
                    const int source = m_gltf.textures[static_cast<std::size_t>(texture)].source;
                    if (source < 0 || static_cast<std::size_t>(source) >= model.textures.size())
                        fail("/textures/" + std::to_string(texture) + "/source", "an image of the file", std::to_string(source));
                    else to.baseColorTexture = source;
                }
            }
            model.materials.push_back(std::move(to));
        }
    }

    void convertMeshes(ModelData& model) {
        for (std::size_t m = 0; m < m_gltf.meshes.size(); ++m) {
            const tinygltf::Mesh& from = m_gltf.meshes[m];
            ModelMesh mesh;
            mesh.name = from.name;
            for (std::size_t p = 0; p < from.primitives.size(); ++p) {
                ModelPrimitive primitive;
                convertPrimitive(from.primitives[p], "/meshes/" + std::to_string(m) + "/primitives/" + std::to_string(p),
                                 primitive);
                // Added even when its conversion failed, so primitive numbers stay those of the
                // file.
                mesh.primitives.push_back(std::move(primitive));
            }
            // The box starts inside out, low above high, so that the first vertex sets both
            // corners. If it is still inside out afterwards there was no vertex, and the mesh
            // keeps its default bounds.
            glm::vec3 low(kHuge), high(-kHuge);
            for (const ModelPrimitive& p : mesh.primitives) {
                for (const glm::vec3& v : p.positions) {
                    low = glm::min(low, v);
                    high = glm::max(high, v);
                }
            }
            if (low.x <= high.x) {
                mesh.boundsMin = low;
                mesh.boundsMax = high;
            }
            model.meshes.push_back(std::move(mesh));
        }
    }

    // Positions come first, as their number sets the length of the other attributes. Then come the
    // attributes, the indices, the turning of the triangles and, if needed, the normals. Several
    // faults of one primitive may be recorded before it gives up.
    void convertPrimitive(const tinygltf::Primitive& from, const std::string& at, ModelPrimitive& to) {
        constexpr int kFloat = TINYGLTF_COMPONENT_TYPE_FLOAT, kUByte = TINYGLTF_COMPONENT_TYPE_UNSIGNED_BYTE,
                      kUShort = TINYGLTF_COMPONENT_TYPE_UNSIGNED_SHORT, kUInt = TINYGLTF_COMPONENT_TYPE_UNSIGNED_INT;
        // -1 is a mode the file left out, which glTF takes as triangles.
        if (from.mode != -1 && from.mode != TINYGLTF_MODE_TRIANGLES)
            fail(at + "/mode", "triangles (4)", std::to_string(from.mode));
        if (from.material < -1 || from.material >= static_cast<int>(m_gltf.materials.size()))
            fail(at + "/material", "a material of the file", std::to_string(from.material));
        to.material = from.material;
        const auto attribute = [&](const char* name) {
            const auto it = from.attributes.find(name);
            return it == from.attributes.end() ? -1 : it->second;
        };
        // Both are reused by the reads below: each successful read replaces the values of the one
        // before, so a block must copy out what it needs.
        std::vector<double> v;
        int components = 0;
        const int position = attribute("POSITION");
        if (position < 0) {
            fail(at + "/attributes", "a POSITION attribute", "none");
            // Without positions there is no vertex count to hold the rest against.
            return;
        }
        if (!read(position, at + "/attributes/POSITION", {TINYGLTF_TYPE_VEC3}, {kFloat}, false, v, components)) return;
        if (!finite(v)) fail(at + "/attributes/POSITION", "finite positions", "an infinite or NaN one");
        const std::size_t count = v.size() / 3;
        if (count == 0) fail(at + "/attributes/POSITION", "at least one vertex", "none");
        if (count > kMaxModelPrimitiveVertices)
            fail(at + "/attributes/POSITION", "at most " + std::to_string(kMaxModelPrimitiveVertices) + " vertices",
                 std::to_string(count));
        for (std::size_t i = 0; i < count; ++i) to.positions.push_back(mirrored(glm::vec3(glm::dvec3(v[i * 3], v[i * 3 + 1], v[i * 3 + 2]))));

        // Looks at `v` and `components` as the last read left them, so it must follow a read that
        // succeeded; the && after each read sees to that, and it also keeps the division from
        // meeting a zero.
        const auto sameCount = [&](const char* name) {
            if (v.size() / static_cast<std::size_t>(components) == count) return true;
            return fail(at + "/attributes/" + name, std::to_string(count) + " elements, one a vertex",
                        std::to_string(v.size() / static_cast<std::size_t>(components)));
        };
        if (const int normal = attribute("NORMAL"); normal >= 0) {
            if (read(normal, at + "/attributes/NORMAL", {TINYGLTF_TYPE_VEC3}, {kFloat}, false, v, components) &&
                sameCount("NORMAL")) {
                for (std::size_t i = 0; i < count; ++i) {
                    glm::vec3 n = mirrored(glm::vec3(glm::dvec3(v[i * 3], v[i * 3 + 1], v[i * 3 + 2])));
                    const float length = glm::length(n);
                    // A normal too short or broken to be normalised becomes straight up, so that
                    // lighting gets a vector of length 1.
                    to.normals.push_back(std::isfinite(length) && length > 1e-6f ? n / length : glm::vec3(0, 1, 0));
                }
            }
        }
        if (const int uv = attribute("TEXCOORD_0"); uv >= 0) {
            if (read(uv, at + "/attributes/TEXCOORD_0", {TINYGLTF_TYPE_VEC2}, {kFloat, kUByte, kUShort}, true, v,
                     components) &&
                sameCount("TEXCOORD_0")) {
                // Texture coordinates lie on the surface, not in space, so they are not mirrored.
                for (std::size_t i = 0; i < count; ++i) to.uvs.emplace_back(v[i * 2], v[i * 2 + 1]);
            }
        }
        if (const int colour = attribute("COLOR_0"); colour >= 0) {
            if (read(colour, at + "/attributes/COLOR_0", {TINYGLTF_TYPE_VEC3, TINYGLTF_TYPE_VEC4}, {kFloat, kUByte, kUShort},
                     true, v, components) &&
                sameCount("COLOR_0")) {
                // A colour may have three or four components, so the step through the values is
                // taken from the accessor; three get an alpha of 1.
                const auto c = static_cast<std::size_t>(components);
                for (std::size_t i = 0; i < count; ++i)
                    to.colors.emplace_back(v[i * c], v[i * c + 1], v[i * c + 2], c == 4 ? v[i * c + 3] : 1.0);
            }
        }
        const int joints = attribute("JOINTS_0"), weights = attribute("WEIGHTS_0");
        // True when exactly one of the two is there. Later steps index the weights by the joints'
        // position in their list, so neither can stand alone.
        if ((joints >= 0) != (weights >= 0))
            fail(at + "/attributes", "JOINTS_0 and WEIGHTS_0 together", joints >= 0 ? "JOINTS_0 alone" : "WEIGHTS_0 alone");
        if (joints >= 0 && weights >= 0) {
            // Not normalised: these are indices into the skin's joints, and 16-bit ones fit the
            // stored type unchanged. Their upper limit depends on the skin, so checkNodeRefs tests
            // it.
            if (read(joints, at + "/attributes/JOINTS_0", {TINYGLTF_TYPE_VEC4}, {kUByte, kUShort}, false, v, components) &&
                sameCount("JOINTS_0")) {
                for (std::size_t i = 0; i < count; ++i)
                    to.joints.emplace_back(v[i * 4], v[i * 4 + 1], v[i * 4 + 2], v[i * 4 + 3]);
            }
            if (read(weights, at + "/attributes/WEIGHTS_0", {TINYGLTF_TYPE_VEC4}, {kFloat, kUByte, kUShort}, true, v,
                     components) &&
                sameCount("WEIGHTS_0")) {
                // The weights need not add up to 1, as blendedJoint divides by their sum. Negative
                // ones would spoil that sum.
                if (!finite(v) || std::any_of(v.begin(), v.end(), [](double w) { return w < 0.0; }))
                    fail(at + "/attributes/WEIGHTS_0", "weights of 0 or more", "a negative or broken one");
                for (std::size_t i = 0; i < count; ++i) to.weights.emplace_back(v[i * 4], v[i * 4 + 1], v[i * 4 + 2], v[i * 4 + 3]);
            }
        }

        if (from.indices >= 0) {
            if (read(from.indices, at + "/indices", {TINYGLTF_TYPE_SCALAR}, {kUByte, kUShort, kUInt}, false, v, components)) {
                for (std::size_t i = 0; i < v.size(); ++i) {
                    // A double holds each 32-bit index exactly, so nothing is lost on the way
                    // through `v`. The first index out of range ends the loop, so a broken list
                    // gives one such message, not thousands.
                    if (v[i] >= static_cast<double>(count)) {
                        fail(at + "/indices", "indices below the primitive's " + std::to_string(count) + " vertices",
                             std::to_string(static_cast<std::uint64_t>(v[i])) + " at " + std::to_string(i));
                        break;
                    }
                    to.indices.push_back(static_cast<std::uint32_t>(v[i]));
                }
            }
        } else {
            // Without indices the vertices are taken in order, three to a triangle: 0, 1, 2, then
            // 3, 4, 5.
            for (std::size_t i = 0; i < count; ++i) to.indices.push_back(static_cast<std::uint32_t>(i));
        }
        if (to.indices.size() % 3 != 0)
            fail(at + "/indices", "whole triangles (a multiple of 3 indices)", std::to_string(to.indices.size()));
        // The list holds the errors of the whole model, so an earlier fault elsewhere ends the
        // work here too; the model is refused anyway. It also means that the code below meets no
        // index beyond the vertices.
        if (!m_errors.empty()) return;
        // Mirroring turned each triangle inside out: the second and third corners change places.
        for (std::size_t i = 0; i + 2 < to.indices.size(); i += 3) std::swap(to.indices[i + 1], to.indices[i + 2]);
        // Must come after the corners change places, as the winding decides which way a face
        // points. Corners (0,0,0), (1,0,0), (0,1,0) face +Z in the file; mirrored alone they give
        // -Z, and with the last two exchanged +Z again.
        if (to.normals.empty()) computeNormals(to);
    }

    // Gives each vertex the mean direction of the triangles around it. The cross product is left
    // at its own length, twice the triangle's area, so large faces count for more than slivers.
    // Vertices that share a position but not an index are not joined, and an edge between them
    // stays sharp.
    static void computeNormals(ModelPrimitive& p) {
        p.normals.assign(p.positions.size(), glm::vec3(0.0f));
        for (std::size_t i = 0; i + 2 < p.indices.size(); i += 3) {
            const std::uint32_t a = p.indices[i], b = p.indices[i + 1], c = p.indices[i + 2];
            const glm::vec3 face = glm::cross(p.positions[b] - p.positions[a], p.positions[c] - p.positions[a]);
            p.normals[a] += face;
            p.normals[b] += face;
            p.normals[c] += face;
        }
        for (glm::vec3& n : p.normals) {
            const float length = glm::length(n);
            // Vertices of no triangle, or only of triangles without area, have nothing to
            // normalise and point up.
            n = length > 1e-12f ? n / length : glm::vec3(0.0f, 1.0f, 0.0f);
        }
    }

    void convertSkins(ModelData& model) {
        for (std::size_t s = 0; s < m_gltf.skins.size(); ++s) {
            const tinygltf::Skin& from = m_gltf.skins[s];
            const std::string at = "/skins/" + std::to_string(s);
            ModelSkin skin;
            skin.name = from.name;
            if (from.joints.empty()) fail(at + "/joints", "at least one joint", "none");
            if (from.joints.size() > kMaxSkinJoints)
                fail(at + "/joints", "at most " + std::to_string(kMaxSkinJoints) + " joints", std::to_string(from.joints.size()));
            // The order is kept, as JOINTS_0 holds positions in this list and the inverse bind
            // matrices follow it too.
            for (std::size_t j = 0; j < from.joints.size(); ++j) {
                const int joint = from.joints[j];
                if (joint < 0 || static_cast<std::size_t>(joint) >= model.nodes.size())
                    fail(at + "/joints/" + std::to_string(j),
                         "a node of the file (0 to " + std::to_string(model.nodes.size()) + " - 1)", std::to_string(joint));
                skin.joints.push_back(joint);
            }
            // Without matrices in the file each joint gets the identity.
            skin.inverseBind.assign(skin.joints.size(), glm::mat4(1.0f));
            if (from.inverseBindMatrices >= 0) {
                std::vector<double> v;
                int components = 0;
                if (read(from.inverseBindMatrices, at + "/inverseBindMatrices", {TINYGLTF_TYPE_MAT4},
                         {TINYGLTF_COMPONENT_TYPE_FLOAT}, false, v, components)) {
                    // A matrix is 16 values. The count must match before the loop below indexes by
                    // joint.
                    if (v.size() / 16 != skin.joints.size())
                        fail(at + "/inverseBindMatrices", "one matrix a joint (" + std::to_string(skin.joints.size()) + ")",
                             std::to_string(v.size() / 16));
                    else if (!finite(v))
                        fail(at + "/inverseBindMatrices", "finite matrices", "an infinite or NaN one");
                    else
                        for (std::size_t j = 0; j < skin.joints.size(); ++j) {
                            glm::mat4 m;
                            for (int k = 0; k < 16; ++k) glm::value_ptr(m)[k] = static_cast<float>(v[j * 16 + static_cast<std::size_t>(k)]);
                            // Vertices and nodes are mirrored already, so the matrix between them
                            // has to be as well.
                            skin.inverseBind[j] = mirrored(m);
                        }
                }
            }
            model.skins.push_back(std::move(skin));
        }
    }

    // Meshes drawn with a skin: their joint indices within the skin's joints.
    void checkNodeRefs(const ModelData& model) {
        // Goes by node, not by mesh, because the skin belongs to the node: a mesh drawn by two
        // nodes with different skins must fit both.
        for (std::size_t i = 0; i < model.nodes.size(); ++i) {
            const ModelNode& node = model.nodes[i];
            if (node.mesh < 0) continue;
            const ModelMesh& mesh = model.meshes[static_cast<std::size_t>(node.mesh)];
            for (std::size_t p = 0; p < mesh.primitives.size(); ++p) {
                const ModelPrimitive& primitive = mesh.primitives[p];
                // A primitive without joints is left alone even under a node with a skin; it is
                // drawn rigidly.
                if (primitive.joints.empty()) continue;
                const std::string at = "/meshes/" + std::to_string(node.mesh) + "/primitives/" + std::to_string(p) +
                                       "/attributes/JOINTS_0";
                if (node.skin < 0) {
                    fail("/nodes/" + std::to_string(i), "a skin for its skinned mesh " + std::to_string(node.mesh), "none");
                    continue;
                }
                const std::size_t joints = model.skins[static_cast<std::size_t>(node.skin)].joints.size();
                for (std::size_t v = 0; v < primitive.joints.size(); ++v) {
                    const glm::u16vec4 j = primitive.joints[v];
                    const glm::vec4 w = primitive.weights[v];
                    for (int k = 0; k < 4; ++k) {
                        // An index with a weight of 0 has no effect, and files may leave anything
                        // there, so it is not held against the skin. blendedJoint passes over the
                        // same slots.
                        if (w[k] > 0.0f && j[k] >= joints) {
                            fail(at, "joints of skin " + std::to_string(node.skin) + " (below " + std::to_string(joints) + ")",
                                 std::to_string(j[k]) + " at vertex " + std::to_string(v));
                            // Stops at the first, since one wrong skin would otherwise give an
                            // error for vertex after vertex.
                            return;
                        }
                    }
                }
            }
        }
    }

    // The box around the model in its rest pose, over the nodes that draw a mesh. A mesh drawn by
    // two nodes counts at both places.
    void computeBounds(ModelData& model) {
        const std::vector<glm::mat4> world = restWorldMatrices(model);
        glm::vec3 low(kHuge), high(-kHuge);
        for (std::size_t i = 0; i < model.nodes.size(); ++i) {
            const ModelNode& node = model.nodes[i];
            if (node.mesh < 0) continue;
            std::vector<glm::mat4> joints;
            if (node.skin >= 0) {
                const ModelSkin& skin = model.skins[static_cast<std::size_t>(node.skin)];
                // A joint matrix takes a vertex from the mesh to the joint's bind space, out
                // through the joint's place in the model and back into the mesh node's space. The
                // world[i] applied to each vertex below cancels this inverse, so a skinned vertex
                // ends where its joints put it, whatever the mesh node's own place.
                const glm::mat4 toMesh = glm::inverse(world[i]);
                for (std::size_t j = 0; j < skin.joints.size(); ++j)
                    joints.push_back(toMesh * world[static_cast<std::size_t>(skin.joints[j])] * skin.inverseBind[j]);
            }
            for (const ModelPrimitive& p : model.meshes[static_cast<std::size_t>(node.mesh)].primitives) {
                for (std::size_t v = 0; v < p.positions.size(); ++v) {
                    glm::vec3 local = p.positions[v];
                    if (!joints.empty() && !p.joints.empty()) local = skinPosition(joints, p.joints[v], p.weights[v], local);
                    const glm::vec3 at = glm::vec3(world[i] * glm::vec4(local, 1.0f));
                    low = glm::min(low, at);
                    high = glm::max(high, at);
                }
            }
        }
        // A model that draws nothing leaves the box inside out and keeps its default bounds.
        if (low.x <= high.x) {
            model.boundsMin = low;
            model.boundsMax = high;
        }
    }

    // Just below the largest float, about 3.4e38, so that a real coordinate replaces it.
    static constexpr float kHuge = 3.0e38f;

    const tinygltf::Model& m_gltf;
    std::string m_display;
    std::string m_warnings;
    std::vector<LoadError>& m_errors;
    // Values read from accessors so far, against kMaxValuesRead.
    std::size_t m_valuesRead = 0;
    // 8388608 values; as doubles they would take 64 MiB if all were held at once.
    static constexpr std::size_t kMaxValuesRead = std::size_t{1} << 23;
};

} // namespace

// Gives a path relative to the asset folder, which the caller joins to it again, or an empty one
// for an unusable name or a missing file. If both kinds are there the .glb wins, being tried
// first.
std::filesystem::path modelPath(const std::filesystem::path& assetDir, std::string_view name) {
    if (!isAssetName(name)) return {};
    std::error_code ec;
    for (const char* extension : {".glb", ".gltf"}) {
        std::filesystem::path relative = std::filesystem::path("models") / (std::string(name) + extension);
        if (std::filesystem::is_regular_file(assetDir / relative, ec)) return relative;
    }
    return {};
}

// Checks from cheap to dear: that the file exists, its extension, its size, its bytes, the parse,
// the extensions it requires, and then the conversion. Failures before the conversion give one
// error; the conversion may give a list.
Result<ModelData> loadModel(const std::filesystem::path& path, const std::string& display) {
    std::error_code ec;
    if (!std::filesystem::is_regular_file(path, ec)) return LoadError{display, "", "a glTF model", "no such file"};
    const std::string extension = path.extension().string();
    if (extension != ".glb" && extension != ".gltf")
        return LoadError{display, "", "a model <name>.glb or <name>.gltf", "\"" + path.filename().string() + "\""};
    const std::uintmax_t size = std::filesystem::file_size(path, ec);
    if (ec || size > kMaxModelFileBytes)
        return LoadError{display, "", "a model file of at most " + std::to_string(kMaxModelFileBytes >> 20) + " MiB",
                         std::to_string(size) + " bytes"};

    FileGuard guard;
    // Built with the same steps as guardedRead's own path, since the two are compared component by
    // component.
    guard.folder = std::filesystem::absolute(path, ec).lexically_normal().parent_path();
    std::vector<unsigned char> bytes;
    std::string readError;
    // Read here through the guard rather than by the parser, so the model's own bytes count
    // towards the limit: the files it refers to may use only what it leaves.
    if (!guardedRead(&bytes, &readError, std::filesystem::absolute(path, ec).string(), &guard))
        return LoadError{display, "", "a model file that reads", oneLine(readError)};

    tinygltf::TinyGLTF parser;
    // The parser keeps a pointer to `guard`, which lives on this function's stack as long as the
    // parser does. The callbacks and the image loader must be set before parsing, as parsing is
    // what reads buffers and decodes images.
    parser.SetFsCallbacks({&guardedExists, &guardedExpand, &guardedRead, &guardedWrite, &guard});
    parser.SetImageLoader(&loadImage, nullptr);
    tinygltf::Model gltf;
    std::string err, warn;
    const std::string base = guard.folder.string();
    const bool binary = extension == ".glb";
    // The parser takes the length as an unsigned int; a longer file would have its length cut by
    // the casts below.
    if (bytes.size() > 0xffffffffu) return LoadError{display, "", "a smaller model file", std::to_string(bytes.size())};
    const bool parsed =
        binary ? parser.LoadBinaryFromMemory(&gltf, &err, &warn, bytes.data(), static_cast<unsigned int>(bytes.size()), base)
               : parser.LoadASCIIFromString(&gltf, &err, &warn, reinterpret_cast<const char*>(bytes.data()),
                                            static_cast<unsigned int>(bytes.size()), base);
    if (!parsed)
        return LoadError{display, "", binary ? "a glTF 2.0 binary (.glb) that parses" : "a glTF 2.0 file that parses",
                         err.empty() ? std::string("one that does not") : oneLine(err)};
    // The converter applies no extensions, so a model that cannot be shown without one is refused,
    // by the first one named. Extensions that are merely used do not stop it.
    if (!gltf.extensionsRequired.empty())
        return LoadError{display, "/extensionsRequired", "a model that needs no extensions",
                         "\"" + gltf.extensionsRequired.front() + "\""};

    std::vector<LoadError> errors;
    ModelData model;
    // The file name without its extension: rock.glb gives "rock".
    model.name = path.stem().string();
    Converter converter(gltf, display, oneLine(warn), errors);
    // The part-filled model is dropped, and the caller gets all that was gathered.
    if (!converter.convert(model)) return errors;
    return model;
}

// Read from the right: a point is scaled, then turned, then moved. Another order would let the
// scale or the rotation act on the position as well.
glm::mat4 nodeLocalMatrix(const ModelNode& node) {
    return glm::translate(glm::mat4(1.0f), node.position) * glm::mat4_cast(node.rotation) *
           glm::scale(glm::mat4(1.0f), node.scale);
}

// Places each node in the model's space as the file poses it. It relies on roots, parents and
// children agreeing and having no cycle, as convertNodes leaves them.
std::vector<glm::mat4> restWorldMatrices(const ModelData& model) {
    std::vector<glm::mat4> world(model.nodes.size(), glm::mat4(1.0f));
    // Parents before children: walk down from the roots.
    std::vector<int> stack(model.roots.rbegin(), model.roots.rend());
    // A node's matrix is stored before its children go on the stack, so a parent's is ready when a
    // child is taken off. Roots and children are pushed backwards and so come off in file order.
    // The stack is a vector, so a deep chain of nodes costs no call depth.
    while (!stack.empty()) {
        const int i = stack.back();
        stack.pop_back();
        const ModelNode& node = model.nodes[static_cast<std::size_t>(i)];
        // A root at (1, 0, 0) with a child at (0, 2, 0), neither turned nor scaled, puts the child
        // at (1, 2, 0).
        const glm::mat4 parent = node.parent >= 0 ? world[static_cast<std::size_t>(node.parent)] : glm::mat4(1.0f);
        world[static_cast<std::size_t>(i)] = parent * nodeLocalMatrix(node);
        for (auto it = node.children.rbegin(); it != node.children.rend(); ++it) stack.push_back(*it);
    }
    return world;
}

namespace {

// The weighted mean of up to four joint matrices. Dividing by the sum lets the weights have any
// scale: 2 and 2 count as one half each. If the sum is practically 0, `any` is false and the
// vertex should be left as it is, which both callers do.
glm::mat4 blendedJoint(std::span<const glm::mat4> joints, glm::u16vec4 j, glm::vec4 w, bool& any) {
    const float total = w.x + w.y + w.z + w.w;
    any = total > 1e-8f;
    if (!any) return glm::mat4(1.0f);
    glm::mat4 sum(0.0f);
    for (int k = 0; k < 4; ++k) {
        // An index past the joints is passed over rather than read.
        if (w[k] <= 0.0f || j[k] >= joints.size()) continue;
        sum += joints[j[k]] * (w[k] / total);
    }
    return sum;
}

} // namespace

// Moves a point from the bind pose to the pose of `jointMatrices`, in the space those matrices
// lead to. A vertex without weight stays where it was instead of falling to the origin.
glm::vec3 skinPosition(std::span<const glm::mat4> jointMatrices, glm::u16vec4 joints, glm::vec4 weights,
                       glm::vec3 position) {
    bool any = false;
    const glm::mat4 m = blendedJoint(jointMatrices, joints, weights, any);
    return any ? glm::vec3(m * glm::vec4(position, 1.0f)) : position;
}

glm::vec3 skinNormal(std::span<const glm::mat4> jointMatrices, glm::u16vec4 joints, glm::vec4 weights, glm::vec3 normal) {
    bool any = false;
    const glm::mat4 m = blendedJoint(jointMatrices, joints, weights, any);
    if (!any) return normal;
    // The upper 3x3 part leaves out the translation, which must not move a direction. Blending and
    // scale change the length, so it is set back to 1; a normal that collapses to nothing is
    // returned as it came in.
    const glm::vec3 n = glm::mat3(m) * normal;
    const float length = glm::length(n);
    return length > 1e-12f ? n / length : normal;
}

// Loads a model on the first request and answers later ones from m_models. Null means that it
// could not be loaded, and the reasons are in the log. Callers share one constant copy.
std::shared_ptr<const ModelData> ModelLibrary::model(std::string_view name) {
    if (auto it = m_models.find(name); it != m_models.end()) return it->second;
    std::shared_ptr<const ModelData> found;
    if (!isAssetName(name)) {
        log::error("model \"" + std::string(name) + "\": not a usable asset name");
    } else {
        const std::filesystem::path relative = modelPath(m_assetDir, name);
        if (relative.empty()) {
            log::error("model \"" + std::string(name) + "\": " +
                       LoadError{assetDisplayName(m_assetDir, std::filesystem::path("models") / std::string(name)), "",
                                 "a model <name>.glb or <name>.gltf", "no such file"}
                           .message());
        } else {
            Result<ModelData> loaded = loadModel(m_assetDir / relative, assetDisplayName(m_assetDir, relative));
            if (loaded) {
                found = std::make_shared<const ModelData>(std::move(loaded).value());
            } else {
                for (const LoadError& e : loaded.errors()) log::error("model \"" + std::string(name) + "\": " + e.message());
            }
        }
    }
    // Failures are stored as well, as null: a name asked for each frame is then logged once and
    // not looked up on disk again. A file added later is therefore not noticed while the entry
    // stands.
    m_models.emplace(std::string(name), found);
    return found;
}

} // namespace df
