// The work kept in the browser (IndexedDB), so that it outlives a reload, a
// closed tab or a crash: the image as opened, once, and every history step as
// the core hands it out, each kept before the page shows it as stored. A
// store costs one small transaction whatever the history's length: the step,
// the steps it drops (those undone before it) and the cursor.
//
// Where the browser refuses (a private window, a full disk) the page says so
// once and goes on in memory. A tab holds a Web Lock on the work it edits;
// another tab that resumes that work gets a copy of it, never the same record.
import type { Core } from './core';

const kDatabase = 'veldra-forge-kept-work';
const kVersion = 1;

// What a kept image's list entry shows, and where its history stands.
export interface KeptWork {
  id: string;
  name: string;
  count: number;    // steps kept
  applied: number;  // of them, in effect (the rest undone)
  unsaved: boolean; // changes made since the image was last saved or downloaded
  changedAt: number;
}

// The file an image was opened from where the browser lets the page write
// back to it, and the file as it was when last read or written.
export interface DiskFile {
  handle: FileSystemFileHandle;
  size: number;
  lastModified: number;
}

interface ImageRecord {
  id: string;
  name: string;
  original: Uint8Array;
  disk: DiskFile | null;
}

interface StepRecord {
  image: string;
  index: number;
  data: Uint8Array;
  lines: string[];
}

export interface ResumedWork {
  work: KeptWork;
  original: Uint8Array;
  disk: DiskFile | null;
  steps: Uint8Array[];
  lines: string[][];
}

const lockName = (id: string) => `veldra-forge-work-${id}`;

function done(request: IDBRequest | IDBTransaction): Promise<void> {
  return new Promise((resolve, reject) => {
    if (request instanceof IDBTransaction) {
      request.oncomplete = () => resolve();
      request.onerror = () => reject(request.error ?? new Error('the transaction failed'));
      request.onabort = () => reject(request.error ?? new Error('the transaction was aborted'));
    } else {
      request.onsuccess = () => resolve();
      request.onerror = () => reject(request.error ?? new Error('the request failed'));
    }
  });
}

function result<T>(request: IDBRequest<T>): Promise<T> {
  return done(request).then(() => request.result);
}

function openDatabase(): Promise<IDBDatabase> {
  return new Promise((resolve, reject) => {
    const request = indexedDB.open(kDatabase, kVersion);
    request.onupgradeneeded = () => {
      const db = request.result;
      db.createObjectStore('images', { keyPath: 'id' });
      db.createObjectStore('cursors', { keyPath: 'id' });
      db.createObjectStore('steps', { keyPath: ['image', 'index'] });
    };
    request.onsuccess = () => resolve(request.result);
    request.onerror = () => reject(request.error ?? new Error('the database could not be opened'));
    request.onblocked = () => reject(new Error('the database is held by an older page'));
  });
}

const stepsOf = (id: string, from = 0) => IDBKeyRange.bound([id, from], [id, Infinity]);

export class Keeper {
  private db: IDBDatabase | null;
  private work: KeptWork | null = null;
  private releaseLock: (() => void) | null = null;

  private constructor(db: IDBDatabase | null, private readonly tell: (message: string) => void) {
    this.db = db;
  }

  // The keeper over the browser's storage, or in memory where it is refused.
  static async start(tell: (message: string) => void): Promise<Keeper> {
    try {
      return new Keeper(await openDatabase(), tell);
    } catch (error) {
      const keeper = new Keeper(null, tell);
      keeper.refused(error);
      return keeper;
    }
  }

  get keeping(): boolean {
    return this.db !== null;
  }

  get unsaved(): boolean {
    return this.work?.unsaved ?? false;
  }

  get current(): KeptWork | null {
    return this.work;
  }

  // The storage failed: said at once, and the page goes on in memory.
  private refused(error: unknown): void {
    this.db?.close();
    this.db = null;
    const why = error instanceof Error ? `${error.name}: ${error.message}` : String(error);
    this.tell(
      `This browser does not keep the work (${why}): the changes live in this tab only. ` +
        'Save or download the image to keep them.',
    );
  }

  // Runs one transaction; a failure turns the keeper to memory, and the
  // page goes on. Resolves once the transaction is complete.
  private async write(stores: string[], fill: (tx: IDBTransaction) => void): Promise<void> {
    if (!this.db) return;
    try {
      const tx = this.db.transaction(stores, 'readwrite');
      fill(tx);
      const complete = done(tx);
      tx.commit?.();
      await complete;
    } catch (error) {
      this.refused(error);
    }
  }

  private cursorRecord(): KeptWork {
    return { ...this.work! };
  }

  // A newly opened image becomes the tab's work; the work open before stays
  // kept (offered to be resumed) unless it has no change to lose.
  opened(name: string, original: Uint8Array, disk: DiskFile | null): Promise<void> {
    const before = this.work;
    this.leave();
    this.work = { id: crypto.randomUUID(), name, count: 0, applied: 0, unsaved: false, changedAt: Date.now() };
    this.hold(this.work.id);
    const image: ImageRecord = { id: this.work.id, name, original, disk };
    const cursor = this.cursorRecord();
    return this.write(['images', 'cursors', 'steps'], (tx) => {
      if (before && before.count === 0) this.drop(tx, before.id);
      tx.objectStore('images').put(image);
      tx.objectStore('cursors').put(cursor);
    });
  }

  // The newest step the core made, kept with the steps it replaced dropped.
  stepMade(core: Core): Promise<void> {
    if (!this.work) return Promise.resolve();
    const state = core.historyState();
    const index = state.applied - 1;
    const step = core.historySteps(index, index + 1)[0];
    const record: StepRecord = { image: this.work.id, index, data: core.keptStep(index), lines: step?.lines ?? [] };
    Object.assign(this.work, { count: state.count, applied: state.applied, unsaved: true, changedAt: Date.now() });
    const cursor = this.cursorRecord();
    return this.write(['cursors', 'steps'], (tx) => {
      const steps = tx.objectStore('steps');
      steps.delete(stepsOf(record.image, index));
      steps.put(record);
      tx.objectStore('cursors').put(cursor);
    });
  }

  // Undo or redo moved the cursor.
  cursorMoved(core: Core): Promise<void> {
    if (!this.work) return Promise.resolve();
    const state = core.historyState();
    Object.assign(this.work, { applied: state.applied, unsaved: true, changedAt: Date.now() });
    const cursor = this.cursorRecord();
    return this.write(['cursors'], (tx) => tx.objectStore('cursors').put(cursor));
  }

  // The image was saved or downloaded; `disk` is the file it was written to in place.
  saved(disk?: DiskFile): Promise<void> {
    if (!this.work) return Promise.resolve();
    this.work.unsaved = false;
    const cursor = this.cursorRecord();
    const id = this.work.id;
    return this.write(['cursors', 'images'], (tx) => {
      tx.objectStore('cursors').put(cursor);
      if (disk) {
        const images = tx.objectStore('images');
        const read = images.get(id);
        read.onsuccess = () => {
          if (read.result) images.put({ ...(read.result as ImageRecord), disk });
        };
      }
    });
  }

  // The kept work of every image but the tab's own, the latest first, and
  // whether another tab has it open. Work with no change is dropped: the
  // file itself holds it.
  async list(): Promise<(KeptWork & { openElsewhere: boolean })[]> {
    if (!this.db) return [];
    let all: KeptWork[];
    try {
      all = await result(this.db.transaction('cursors').objectStore('cursors').getAll());
    } catch (error) {
      this.refused(error);
      return [];
    }
    const held = new Set<string>();
    if (navigator.locks) for (const lock of (await navigator.locks.query()).held ?? []) if (lock.name) held.add(lock.name);
    const unchanged = all.filter((w) => w.count === 0 && w.id !== this.work?.id && !held.has(lockName(w.id)));
    if (unchanged.length) await this.write(['images', 'cursors', 'steps'], (tx) => unchanged.forEach((w) => this.drop(tx, w.id)));
    return all
      .filter((w) => w.count > 0 && w.id !== this.work?.id)
      .sort((a, b) => b.changedAt - a.changedAt)
      .map((w) => ({ ...w, openElsewhere: held.has(lockName(w.id)) }));
  }

  // Reads kept work to be opened again. Work another tab holds is copied
  // under a new id (`copied`), so that the two tabs never write to one record.
  async resume(id: string): Promise<(ResumedWork & { copied: boolean }) | null> {
    if (!this.db) return null;
    const tx = this.db.transaction(['images', 'cursors', 'steps']);
    const [image, cursor, steps] = await Promise.all([
      result(tx.objectStore('images').get(id)) as Promise<ImageRecord | undefined>,
      result(tx.objectStore('cursors').get(id)) as Promise<KeptWork | undefined>,
      result(tx.objectStore('steps').getAll(stepsOf(id))) as Promise<StepRecord[]>,
    ]);
    if (!image || !cursor) return null;
    const kept = steps.filter((s) => s.index < cursor.count).sort((a, b) => a.index - b.index);
    const copied = !(await this.lockFree(id));
    return {
      work: cursor,
      original: image.original,
      disk: copied ? null : image.disk,
      steps: kept.map((s) => s.data),
      lines: kept.map((s) => s.lines),
      copied,
    };
  }

  // The resumed work becomes the tab's own: the same record, or a copy of it.
  resumed(found: ResumedWork & { copied: boolean }): Promise<void> {
    const before = this.work;
    this.leave();
    if (!found.copied) {
      this.work = { ...found.work };
      this.hold(this.work.id);
      if (!before || before.count > 0) return Promise.resolve();
      return this.write(['images', 'cursors', 'steps'], (tx) => this.drop(tx, before.id));
    }
    this.work = { ...found.work, id: crypto.randomUUID(), changedAt: Date.now() };
    this.hold(this.work.id);
    const id = this.work.id;
    const cursor = this.cursorRecord();
    return this.write(['images', 'cursors', 'steps'], (tx) => {
      if (before && before.count === 0) this.drop(tx, before.id);
      tx.objectStore('images').put({ id, name: found.work.name, original: found.original, disk: null } satisfies ImageRecord);
      found.steps.forEach((data, index) =>
        tx.objectStore('steps').put({ image: id, index, data, lines: found.lines[index] } satisfies StepRecord));
      tx.objectStore('cursors').put(cursor);
    });
  }

  // Drops kept work for good.
  discard(id: string): Promise<void> {
    return this.write(['images', 'cursors', 'steps'], (tx) => this.drop(tx, id));
  }

  private drop(tx: IDBTransaction, id: string): void {
    tx.objectStore('images').delete(id);
    tx.objectStore('cursors').delete(id);
    tx.objectStore('steps').delete(stepsOf(id));
  }

  // The tab's hold on its work, for as long as it edits it.
  private hold(id: string): void {
    if (!navigator.locks) return;
    let release!: () => void;
    const released = new Promise<void>((resolve) => (release = resolve));
    this.releaseLock = release;
    void navigator.locks.request(lockName(id), () => released);
  }

  private leave(): void {
    this.releaseLock?.();
    this.releaseLock = null;
    this.work = null;
  }

  private async lockFree(id: string): Promise<boolean> {
    if (!navigator.locks) return true;
    const held = (await navigator.locks.query()).held ?? [];
    return !held.some((lock) => lock.name === lockName(id));
  }
}
