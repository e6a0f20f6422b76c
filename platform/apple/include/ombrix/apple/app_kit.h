// Foundation and AppKit as the agent's workspace adapter messages them:
// strings, arrays, errors, URLs, bundles, the file manager, autorelease
// pools, the shared workspace, running applications and the general pasteboard. Objective-C only.
// On Apple it is the SDK; elsewhere these are our declarations of exactly the classes and selectors
// used, implemented by the Objective-C stand-in over the simulated Mac. Off Apple the runtime is
// GCC's, whose fragile class layout needs every instance variable declared here; they are the
// stand-in's, private, and nothing else reads them.
#pragma once

#ifndef __OBJC__
#error "ombrix/apple/app_kit.h is for Objective-C sources"
#endif

#if defined(__APPLE__)
#import <AppKit/AppKit.h>
#else

#include <objc/objc.h>
#include <sys/types.h>

#include <cstddef>

typedef long NSInteger;
typedef unsigned long NSUInteger;

// NSStringEncoding NSUTF8StringEncoding.
typedef NSUInteger NSStringEncoding;
enum : NSStringEncoding { NSUTF8StringEncoding = 4 };

typedef NSInteger NSApplicationActivationPolicy;
typedef NSUInteger NSApplicationActivationOptions;
enum : NSApplicationActivationOptions { NSApplicationActivateAllWindows = 1 << 0 };

// The root class: manual reference counting.
__attribute__((objc_root_class))
@interface NSObject {
 @package
  Class isa;
  long _ombrixReferences;
}
+ (instancetype)alloc;
+ (instancetype)new;
- (instancetype)init;
- (instancetype)retain;
- (oneway void)release;
- (instancetype)autorelease;
- (void)dealloc;
@end

@interface NSAutoreleasePool : NSObject {
 @package
  void* _ombrixObjects;
}
- (void)drain;
@end

@interface NSString : NSObject {
 @package
  char* _ombrixBytes;
  NSUInteger _ombrixLength;
}
- (instancetype)initWithBytes:(const void*)bytes
                       length:(NSUInteger)len
                     encoding:(NSStringEncoding)encoding;
- (const char*)UTF8String;
- (NSUInteger)lengthOfBytesUsingEncoding:(NSStringEncoding)enc;
@end

@interface NSArray : NSObject {
 @package
  id* _ombrixObjects;
  NSUInteger _ombrixCount;
}
- (instancetype)initWithObjects:(const id[])objects count:(NSUInteger)cnt;
- (NSUInteger)count;
- (id)objectAtIndex:(NSUInteger)index;
@end

@interface NSError : NSObject {
 @package
  NSInteger _ombrixCode;
  NSString* _ombrixDescription;
}
- (NSInteger)code;
- (NSString*)localizedDescription;
@end

@interface NSURL : NSObject {
 @package
  NSString* _ombrixAbsoluteString;
}
+ (instancetype)URLWithString:(NSString*)URLString;
+ (NSURL*)fileURLWithPath:(NSString*)path;
- (NSString*)absoluteString;
- (NSString*)lastPathComponent;
@end

@interface NSBundle : NSObject {
 @package
  NSString* _ombrixPath;
}
+ (instancetype)bundleWithPath:(NSString*)path;
- (NSString*)bundleIdentifier;
@end

@interface NSFileManager : NSObject
+ (NSFileManager*)defaultManager;
- (NSArray*)contentsOfDirectoryAtPath:(NSString*)path error:(NSError**)error;
@end

@interface NSRunningApplication : NSObject {
 @package
  void* _ombrixApplication;
}
+ (instancetype)runningApplicationWithProcessIdentifier:(pid_t)pid;
- (NSString*)localizedName;
- (NSString*)bundleIdentifier;
- (pid_t)processIdentifier;
- (BOOL)isHidden;
- (NSApplicationActivationPolicy)activationPolicy;
- (BOOL)isTerminated;
- (BOOL)unhide;
- (BOOL)hide;
- (BOOL)terminate;
- (BOOL)activateWithOptions:(NSApplicationActivationOptions)options;
@end

@interface NSWorkspace : NSObject
+ (NSWorkspace*)sharedWorkspace;
- (NSArray*)runningApplications;
- (NSRunningApplication*)frontmostApplication;
- (BOOL)openURL:(NSURL*)url;
- (NSURL*)URLForApplicationWithBundleIdentifier:(NSString*)bundleIdentifier;
@end

typedef NSString* NSPasteboardType;

@interface NSPasteboard : NSObject
+ (NSPasteboard*)generalPasteboard;
- (NSArray*)types;
- (NSString*)stringForType:(NSPasteboardType)dataType;
- (NSInteger)clearContents;
- (BOOL)setString:(NSString*)string forType:(NSPasteboardType)dataType;
@end

#endif
