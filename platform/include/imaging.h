// The imaging component: a factory that decodes pictures into images, draws and scales them, and
// encodes images through sinks into streams.
#pragma once

#include <windows.h>
#include <win/com.h>

typedef INT PixelFormatID;
typedef DWORD ARGB;

// Pixel formats: index | bits per pixel << 8 | flags.
#define PixelFormatIndexed 0x00010000
#define PixelFormatGDI 0x00020000
#define PixelFormatAlpha 0x00040000
#define PixelFormatPAlpha 0x00080000
#define PixelFormatCanonical 0x00200000
#define PixelFormatUndefined 0
#define PixelFormatDontCare 0
#define PixelFormat1bppIndexed (1 | (1 << 8) | PixelFormatIndexed | PixelFormatGDI)
#define PixelFormat24bppRGB (8 | (24 << 8) | PixelFormatGDI)
#define PixelFormat32bppRGB (9 | (32 << 8) | PixelFormatGDI)
#define PixelFormat32bppARGB (10 | (32 << 8) | PixelFormatAlpha | PixelFormatGDI | PixelFormatCanonical)
#define PixelFormat32bppPARGB (11 | (32 << 8) | PixelFormatAlpha | PixelFormatPAlpha | PixelFormatGDI)

enum BufferDisposalFlag {
  BufferDisposalFlagNone,
  BufferDisposalFlagGlobalFree,
  BufferDisposalFlagCoTaskMemFree,
  BufferDisposalFlagUnmapView
};

enum InterpolationHint {
  InterpolationHintDefault,
  InterpolationHintNearestNeighbor,
  InterpolationHintBilinear,
  InterpolationHintAveraging,
  InterpolationHintBicubic
};

enum ImageFlags {
  ImageFlagsNone = 0,
  ImageFlagsScalable = 0x0001,
  ImageFlagsHasAlpha = 0x0002,
  ImageFlagsHasTranslucent = 0x0004,
  ImageFlagsPartiallyScalable = 0x0008,
  ImageFlagsColorSpaceRGB = 0x0010,
  ImageFlagsHasRealDPI = 0x1000,
  ImageFlagsHasRealPixelSize = 0x2000,
  ImageFlagsReadOnly = 0x00010000,
  ImageFlagsCaching = 0x00020000
};

enum ImageLockMode { ImageLockModeRead = 1, ImageLockModeWrite = 2, ImageLockModeUserInputBuf = 4 };

enum DecoderInitFlag { DecoderInitFlagNone = 0, DecoderInitFlagNoBlock = 1, DecoderInitFlagBuiltIn1st = 2 };

enum EncoderParameterValueType {
  EncoderParameterValueTypeByte = 1,
  EncoderParameterValueTypeASCII = 2,
  EncoderParameterValueTypeShort = 3,
  EncoderParameterValueTypeLong = 4,
  EncoderParameterValueTypeRational = 5,
  EncoderParameterValueTypeLongRange = 6,
  EncoderParameterValueTypeUndefined = 7,
  EncoderParameterValueTypeRationalRange = 8
};

struct ImageInfo {
  GUID RawDataFormat;
  PixelFormatID PixelFormat;
  UINT Width;
  UINT Height;
  UINT TileWidth;
  UINT TileHeight;
  double Xdpi;
  double Ydpi;
  UINT Flags;
};

struct BitmapData {
  UINT Width;
  UINT Height;
  INT Stride;
  PixelFormatID PixelFormat;
  void* Scan0;
  UINT_PTR Reserved;
};

struct ColorPalette {
  UINT Flags;
  UINT Count;
  ARGB Entries[1];
};

struct EncoderParameter {
  GUID Guid;
  ULONG NumberOfValues;
  ULONG Type;
  void* Value;
};

struct EncoderParameters {
  UINT Count;
  EncoderParameter Parameter[1];
};

struct ImageCodecInfo {
  CLSID Clsid;
  GUID FormatID;
  const WCHAR* CodecName;
  const WCHAR* DllName;
  const WCHAR* FormatDescription;
  const WCHAR* FilenameExtension;
  const WCHAR* MimeType;
  DWORD Flags;
  DWORD Version;
  DWORD SigCount;
  DWORD SigSize;
  const BYTE* SigPattern;
  const BYTE* SigMask;
};
#define ImageCodecFlagsEncoder 0x00000001
#define ImageCodecFlagsDecoder 0x00000002
#define ImageCodecFlagsBuiltin 0x00010000

struct PropertyItem {
  ULONG id;
  ULONG length;
  WORD type;
  void* value;
};

// Classes and interfaces.
DEFINE_GUID(CLSID_ImagingFactory, 0x327ABDA8, 0x072B, 0x11D3, 0x9D, 0x7B, 0x00, 0x00, 0xF8, 0x1E, 0xF3, 0x2E);
DEFINE_GUID(IID_IImagingFactory, 0x327ABDA7, 0x072B, 0x11D3, 0x9D, 0x7B, 0x00, 0x00, 0xF8, 0x1E, 0xF3, 0x2E);
DEFINE_GUID(IID_IImage, 0x327ABDA9, 0x072B, 0x11D3, 0x9D, 0x7B, 0x00, 0x00, 0xF8, 0x1E, 0xF3, 0x2E);
DEFINE_GUID(IID_IBitmapImage, 0x327ABDAA, 0x072B, 0x11D3, 0x9D, 0x7B, 0x00, 0x00, 0xF8, 0x1E, 0xF3, 0x2E);
DEFINE_GUID(IID_IImageSink, 0x327ABDAB, 0x072B, 0x11D3, 0x9D, 0x7B, 0x00, 0x00, 0xF8, 0x1E, 0xF3, 0x2E);
DEFINE_GUID(IID_IImageEncoder, 0x327ABDAC, 0x072B, 0x11D3, 0x9D, 0x7B, 0x00, 0x00, 0xF8, 0x1E, 0xF3, 0x2E);
DEFINE_GUID(IID_IImageDecoder, 0x327ABDAD, 0x072B, 0x11D3, 0x9D, 0x7B, 0x00, 0x00, 0xF8, 0x1E, 0xF3, 0x2E);

// Formats.
DEFINE_GUID(ImageFormatUndefined, 0xB96B3CA9, 0x0728, 0x11D3, 0x9D, 0x7B, 0x00, 0x00, 0xF8, 0x1E, 0xF3, 0x2E);
DEFINE_GUID(ImageFormatMemoryBMP, 0xB96B3CAA, 0x0728, 0x11D3, 0x9D, 0x7B, 0x00, 0x00, 0xF8, 0x1E, 0xF3, 0x2E);
DEFINE_GUID(ImageFormatBMP, 0xB96B3CAB, 0x0728, 0x11D3, 0x9D, 0x7B, 0x00, 0x00, 0xF8, 0x1E, 0xF3, 0x2E);
DEFINE_GUID(ImageFormatJPEG, 0xB96B3CAE, 0x0728, 0x11D3, 0x9D, 0x7B, 0x00, 0x00, 0xF8, 0x1E, 0xF3, 0x2E);
DEFINE_GUID(ImageFormatPNG, 0xB96B3CAF, 0x0728, 0x11D3, 0x9D, 0x7B, 0x00, 0x00, 0xF8, 0x1E, 0xF3, 0x2E);
DEFINE_GUID(ImageFormatGIF, 0xB96B3CB0, 0x0728, 0x11D3, 0x9D, 0x7B, 0x00, 0x00, 0xF8, 0x1E, 0xF3, 0x2E);

// Encoder parameters.
DEFINE_GUID(EncoderQuality, 0x1D5BE4B5, 0xFA4A, 0x452D, 0x9C, 0xDD, 0x5D, 0xB3, 0x51, 0x05, 0xE7, 0xEB);

struct IImageSink;
struct IImageDecoder;
struct IImageEncoder;
struct IPropertySetStorage;

struct IImage : IUnknown {
  STDMETHOD(GetPhysicalDimension)(SIZE* size) PURE; // in 0.01 mm
  STDMETHOD(GetImageInfo)(ImageInfo* info) PURE;
  STDMETHOD(SetImageFlags)(UINT flags) PURE;
  // srcRect is in 0.01 mm of the picture; null draws all of it.
  STDMETHOD(Draw)(HDC dc, const RECT* dstRect, const RECT* srcRect) PURE;
  STDMETHOD(PushIntoSink)(IImageSink* sink) PURE;
  STDMETHOD(GetThumbnail)(UINT width, UINT height, IImage** thumbnail) PURE;
};

struct IBitmapImage : IUnknown {
  STDMETHOD(GetSize)(SIZE* size) PURE;
  STDMETHOD(GetPixelFormatID)(PixelFormatID* format) PURE;
  STDMETHOD(LockBits)(const RECT* rect, UINT flags, PixelFormatID format, BitmapData* data) PURE;
  STDMETHOD(UnlockBits)(const BitmapData* data) PURE;
  STDMETHOD(GetPalette)(ColorPalette** palette) PURE;
  STDMETHOD(SetPalette)(const ColorPalette* palette) PURE;
};

struct IImageSink : IUnknown {
  STDMETHOD(BeginSink)(ImageInfo* info, RECT* subarea) PURE;
  STDMETHOD(EndSink)(HRESULT status) PURE;
  STDMETHOD(SetPalette)(const ColorPalette* palette) PURE;
  STDMETHOD(GetPixelDataBuffer)(const RECT* rect, PixelFormatID format, BOOL last_pass, BitmapData* data) PURE;
  STDMETHOD(ReleasePixelDataBuffer)(const BitmapData* data) PURE;
  STDMETHOD(PushPixelData)(const RECT* rect, const BitmapData* data, BOOL last_pass) PURE;
  STDMETHOD(PushRawData)(const void* buffer, UINT size) PURE;
  STDMETHOD(GetPropertyBuffer)(UINT size, PropertyItem** buffer) PURE;
  STDMETHOD(PushPropertyItems)(UINT count, UINT total_size, PropertyItem* items) PURE;
};

struct IImageEncoder : IUnknown {
  STDMETHOD(InitEncoder)(IStream* stream) PURE;
  STDMETHOD(TerminateEncoder)() PURE;
  STDMETHOD(GetEncodeSink)(IImageSink** sink) PURE;
  STDMETHOD(SetFrameDimension)(const GUID* dimension) PURE;
  STDMETHOD(GetEncoderParameterListSize)(UINT* size) PURE;
  STDMETHOD(GetEncoderParameterList)(UINT size, EncoderParameters* parameters) PURE;
  STDMETHOD(SetEncoderParameters)(const EncoderParameters* parameters) PURE;
};

struct IImageDecoder : IUnknown {
  STDMETHOD(InitDecoder)(IStream* stream, DecoderInitFlag flags) PURE;
  STDMETHOD(TerminateDecoder)() PURE;
  STDMETHOD(BeginDecode)(IImageSink* sink, IPropertySetStorage* properties) PURE;
  STDMETHOD(Decode)() PURE;
  STDMETHOD(EndDecode)(HRESULT status) PURE;
  STDMETHOD(GetFrameDimensionsCount)(UINT* count) PURE;
  STDMETHOD(GetFrameDimensionsList)(GUID* dimensions, UINT count) PURE;
  STDMETHOD(GetFrameCount)(const GUID* dimension, UINT* count) PURE;
  STDMETHOD(SelectActiveFrame)(const GUID* dimension, UINT index) PURE;
  STDMETHOD(GetImageInfo)(ImageInfo* info) PURE;
  STDMETHOD(GetThumbnail)(UINT width, UINT height, IImage** thumbnail) PURE;
};

struct IImagingFactory : IUnknown {
  STDMETHOD(CreateImageFromStream)(IStream* stream, IImage** image) PURE;
  STDMETHOD(CreateImageFromFile)(const WCHAR* path, IImage** image) PURE;
  STDMETHOD(CreateImageFromBuffer)(const void* buffer, UINT size, BufferDisposalFlag disposal, IImage** image) PURE;
  STDMETHOD(CreateNewBitmap)(UINT width, UINT height, PixelFormatID format, IBitmapImage** bitmap) PURE;
  STDMETHOD(CreateBitmapFromImage)(IImage* image, UINT width, UINT height, PixelFormatID format,
                                   InterpolationHint hint, IBitmapImage** bitmap) PURE;
  STDMETHOD(CreateBitmapFromBuffer)(BitmapData* data, IBitmapImage** bitmap) PURE;
  STDMETHOD(CreateImageDecoder)(IStream* stream, DecoderInitFlag flags, IImageDecoder** decoder) PURE;
  STDMETHOD(CreateImageEncoderToStream)(const CLSID* clsid, IStream* stream, IImageEncoder** encoder) PURE;
  STDMETHOD(CreateImageEncoderToFile)(const CLSID* clsid, const WCHAR* path, IImageEncoder** encoder) PURE;
  STDMETHOD(GetInstalledDecoders)(UINT* count, ImageCodecInfo** decoders) PURE;
  STDMETHOD(GetInstalledEncoders)(UINT* count, ImageCodecInfo** encoders) PURE;
  STDMETHOD(InstallImageCodec)(const ImageCodecInfo* codec) PURE;
  STDMETHOD(UninstallImageCodec)(const WCHAR* name, UINT flags) PURE;
};
