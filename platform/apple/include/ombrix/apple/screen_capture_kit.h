// ScreenCaptureKit as the agent's capture adapter messages it: the shareable
// content with its displays and applications, a content filter, a stream
// configuration and a one-shot screenshot. Objective-C only. On Apple it is
// the SDK; elsewhere these are our declarations, implemented by the
// Objective-C stand-in over the simulated Mac (instance variables as in
// ombrix/apple/app_kit.h).
#pragma once

#include "ombrix/apple/app_kit.h"
#include "ombrix/apple/core_graphics.h"

#if defined(__APPLE__)
#import <ScreenCaptureKit/ScreenCaptureKit.h>
#else

@class SCWindow;

@interface SCDisplay : NSObject {
 @package
  void* _ombrixDisplay;
  CGDirectDisplayID _ombrixDisplayID;
}
- (CGDirectDisplayID)displayID;
@end

@interface SCRunningApplication : NSObject {
 @package
  void* _ombrixApplication;
  NSString* _ombrixBundleIdentifier;
}
- (NSString*)bundleIdentifier;
@end

@interface SCShareableContent : NSObject {
 @package
  void* _ombrixContent;
}
+ (void)getShareableContentExcludingDesktopWindows:(BOOL)excludeDesktopWindows
                               onScreenWindowsOnly:(BOOL)onScreenWindowsOnly
                                 completionHandler:(void (^)(SCShareableContent* shareableContent,
                                                             NSError* error))completionHandler;
- (NSArray*)displays;
- (NSArray*)applications;
@end

@interface SCContentFilter : NSObject {
 @package
  void* _ombrixFilter;
}
- (instancetype)initWithDisplay:(SCDisplay*)display
          excludingApplications:(NSArray*)applications
               exceptingWindows:(NSArray*)exceptingWindows;
@end

@interface SCStreamConfiguration : NSObject {
 @package
  size_t _ombrixWidth;
  size_t _ombrixHeight;
  BOOL _ombrixShowsCursor;
  CGRect _ombrixSourceRect;
  CFStringRef _ombrixColorSpaceName;
}
- (void)setWidth:(size_t)width;
- (void)setHeight:(size_t)height;
- (void)setShowsCursor:(BOOL)showsCursor;
- (void)setSourceRect:(CGRect)sourceRect;
- (void)setColorSpaceName:(CFStringRef)colorSpaceName;
@end

@interface SCScreenshotManager : NSObject
+ (void)captureImageWithFilter:(SCContentFilter*)contentFilter
                 configuration:(SCStreamConfiguration*)config
             completionHandler:(void (^)(CGImageRef sampleBuffer, NSError* error))completionHandler;
@end

#endif
