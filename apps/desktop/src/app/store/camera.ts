// The live view of the active page, kept apart from the document: a pan or zoom step changes only
// this, so the drawing caches keyed on the page hold and the autosaver sees nothing. The document
// store writes it into `page.view` whenever the view must be kept with the plan: before an undo step
// is recorded, before undo and redo, before the active page changes and before saving.

import { create } from 'zustand';
import type { Page, Rect } from '../types';

export interface CameraState {
  /** The page the view belongs to; a view of another page is not shown. */
  pageId: string | null;
  view: Rect | null;
}

export const useCamera = create<CameraState>()(() => ({ pageId: null, view: null }));

/** The view the page is shown in: the live one while it is the camera's page, else the stored one. */
export function viewOf(page: Page, camera: CameraState = useCamera.getState()): Rect {
  return camera.view !== null && camera.pageId === page.id ? camera.view : page.view;
}

export function setCamera(page: Page, view: Rect): void {
  useCamera.setState({ pageId: page.id, view });
}

export function resetCamera(): void {
  const c = useCamera.getState();
  if (c.pageId !== null || c.view !== null) useCamera.setState({ pageId: null, view: null });
}

export function sameRect(a: Rect, b: Rect): boolean {
  return a.x === b.x && a.y === b.y && a.w === b.w && a.h === b.h;
}
