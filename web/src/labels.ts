// The label set: a user's own list texts, chosen as files or as a folder and
// read by the core with the desktop's checks (Settings > Label Set...). The
// set in use is kept in this browser and taken again when the page starts.
import type { Core } from './core';

// the page's own key; the texts of the set's files and its folder's name
const kStorageKey = 'veldra-forge.label-set';

interface KeptSet {
  folder: string;
  files: { name: string; text: string }[];
}

export interface LabelEvents {
  // the lists changed: the page's tables and grid follow
  changed(): void;
  tell(message: string): void;
  refuse(message: string): void;
  clearAlert(): void;
}

export class LabelSetControl {
  private readonly fileNames: string[];

  constructor(
    private readonly core: Core,
    private readonly shownInUse: HTMLElement,
    private readonly events: LabelEvents,
  ) {
    this.fileNames = core.labelFileNames();
  }

  // Takes the set kept from before, if any, before the page shows a list. A
  // set that the core no longer takes is dropped, as the desktop drops it.
  restore(): void {
    const kept = readKept();
    if (!kept) {
      this.showInUse(null, []);
      return;
    }
    const encoder = new TextEncoder();
    const answer = this.core.useLabelSet(kept.folder, kept.files.map((f) => ({ name: f.name, bytes: encoder.encode(f.text) })));
    if (answer.ok) {
      this.showInUse(answer.folder, answer.files);
      return;
    }
    localStorage.removeItem(kStorageKey);
    this.showInUse(null, []);
    this.events.refuse(`The label set chosen last cannot be used: ${answer.reason}.\nThe built-in labels are used.`);
  }

  // The files chosen one by one, or the files of a chosen folder (only those
  // straight in it: the core reads folder/enemies.txt and the like).
  async take(all: File[]): Promise<void> {
    if (!all.length) return;
    const inFolder = all.some((f) => f.webkitRelativePath);
    const folder = inFolder ? all[0].webkitRelativePath.split('/')[0] : '';
    const files = all.filter((f) => {
      const name = inFolder ? f.webkitRelativePath.slice(folder.length + 1) : f.name;
      return this.fileNames.includes(name);
    });
    for (const file of files) {
      const large = this.core.tooLarge(file);
      if (large) {
        this.refuseSet(large);
        return;
      }
    }
    const read = await Promise.all(files.map(async (f) => ({ name: f.name, bytes: new Uint8Array(await f.arrayBuffer()) })));
    const answer = this.core.useLabelSet(folder, read);
    if (!answer.ok) {
      this.refuseSet(answer.reason);
      return;
    }
    // the core took them: they are UTF-8 text, kept as text
    const decoder = new TextDecoder('utf-8', { ignoreBOM: true });
    keep({ folder, files: read.map((f) => ({ name: f.name, text: decoder.decode(f.bytes) })) });
    this.events.clearAlert();
    this.showInUse(answer.folder, answer.files);
    this.events.changed();
    this.events.tell(`The label set ${answer.folder || answer.files.join(', ')} is in use.`);
  }

  useBuiltIn(): void {
    const changed = readKept() !== null;
    this.core.useBuiltInLabels();
    localStorage.removeItem(kStorageKey);
    this.showInUse(null, []);
    if (changed) this.events.changed();
    this.events.tell('The built-in labels are in use.');
  }

  private refuseSet(reason: string): void {
    this.events.refuse(`The label set was not taken: ${reason}.\nThe labels in use stay.`);
  }

  private showInUse(folder: string | null, files: string[]): void {
    this.shownInUse.textContent =
      folder === null ? 'In use: the built-in labels' : `In use: ${folder ? `${folder} (${files.join(', ')})` : files.join(', ')}`;
  }
}

function readKept(): KeptSet | null {
  try {
    const kept = JSON.parse(localStorage.getItem(kStorageKey) ?? 'null');
    return kept && typeof kept.folder === 'string' && Array.isArray(kept.files) ? kept : null;
  } catch {
    return null;
  }
}

function keep(set: KeptSet): void {
  try {
    localStorage.setItem(kStorageKey, JSON.stringify(set));
  } catch {
    // storage full or off: the set is in use until the page closes
  }
}
